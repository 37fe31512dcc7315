// The mixed gauge shows a list of items, each with a status word or a percentage, above an
// overall percentage bar. It reads no keys, so it registers no table.

#include "widgets/widgets.h"

int kestro_mixedgauge(const char*, const char*, int, int, int, int, char**) {
    kst_widget_not_built("--mixedgauge");
}
