// The gauge shows a percentage bar that a script moves by writing numbers (and new prompt texts)
// to the program's standard input. It reads no keys of its own, so it registers no table.

#include "widgets/widgets.h"

int kestro_gauge(const char*, const char*, int, int, int) {
    kst_widget_not_built("--gauge");
}
