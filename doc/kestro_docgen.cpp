// Writes the manual page or the bash completion script from its template and the program's own
// tables, at build time:
//   kestro_docgen man|completion <template> <output> [NAME=value...]
// A table row without a description fails the build, and no partial file is left behind.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/docgen.h"

namespace {

int fail(const std::string& output, const std::string& message) {
    std::remove(output.c_str());
    std::fprintf(stderr, "kestro_docgen: %s: %s\n", output.c_str(), message.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || (strcmp(argv[1], "man") != 0 && strcmp(argv[1], "completion") != 0)) {
        std::fprintf(stderr, "usage: %s man|completion <template> <output> [NAME=value...]\n",
                     argv[0]);
        return 2;
    }
    const std::string output = argv[3];
    std::ifstream in(argv[2]);
    if (!in) return fail(output, std::string("cannot read ") + argv[2]);
    std::stringstream tmpl;
    tmpl << in.rdbuf();

    kst_doc_tables tables = kst_program_doc_tables();
    for (int k = 4; k < argc; ++k) {
        const char* equals = strchr(argv[k], '=');
        if (equals == nullptr) return fail(output, std::string("not NAME=value: ") + argv[k]);
        tables.fields[std::string(argv[k], static_cast<size_t>(equals - argv[k]))] = equals + 1;
    }
    std::string text, error;
    bool made = strcmp(argv[1], "man") == 0
                    ? kst_make_man_page(tmpl.str(), tables, &text, &error)
                    : kst_make_completion(tmpl.str(), tables, &text, &error);
    if (!made) return fail(output, error);

    // Written beside the output and renamed over it, so a reader never sees half a file.
    const std::string partial = output + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return fail(partial, "cannot write");
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) return fail(output, "cannot rename");
    return 0;
}
