// kestro: boxes on a text terminal for shell scripts.
#include "cli/kestro.h"

int main(int argc, char** argv) {
    return kst_run(argc, argv);
}
