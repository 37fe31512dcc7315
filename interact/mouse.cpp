// Mouse regions and the readers that use them: widgets declare rectangles with codes while they
// draw, and a click is handed back as the key 768 + code, so that no widget looks at screen
// coordinates. Big regions cover a list or a grid and turn the clicked row or cell into a key.
#include "interact/keys.h"

#include <algorithm>
#include <forward_list>
#include <new>

#include "cli/kestro.h"
#include "screen/screen.h"

namespace {

// Newest first; a forward_list keeps every region where it is, so the pointers handed out by
// kst_mouse_mkregion stay valid until kst_mouse_clear.
std::forward_list<mouse_region> regions;
int base_column = 0;
int base_row = 0;
int code_offset = 0;

int (*key_source)(WINDOW* win, int* fkey) = nullptr;

bool contains(const mouse_region& region, int row, int column) {
    return region.y0 <= row && row < region.y1 && region.x0 <= column && column < region.x1;
}

// The key a big region gives for a click inside it. The stored code is -768 - code + offset,
// so subtracting it yields 768 + code - offset + the row or cell number.
int big_region_key(const mouse_region& region, int row, int column) {
    // Only kst_mouse_mkgrid sets a step; an ordinary region with a negative code has none, and
    // a step of 0 would divide by zero.
    int step = std::max(region.step, 1);
    int r = row - region.y0;
    int q = (column - region.x0) / step;
    switch (region.mode) {
    case 1:
        return r - region.code;
    case 2:
        return q - region.code;
    default:
        return q + r * ((region.x1 - region.x0) / step) - region.code;
    }
}

int read_key(WINDOW* win, int* fkey) {
    return key_source != nullptr ? key_source(win, fkey) : kst_getc(win, fkey);
}

// One key through the region list: ordinary keys as they are (-1 for no key included), a click
// as its region's key. False, after the bell, for a click that no region takes or an event
// curses cannot hand over.
bool mouse_key(WINDOW* win, int* fkey, int* key) {
    *key = read_key(win, fkey);
    if (*key != KEY_MOUSE) return true;
    MEVENT event{};
    if (getmouse(&event) == OK) {
        int origin_row = win != nullptr ? getbegy(win) : -1;
        int origin_column = win != nullptr ? getbegx(win) : -1;
        kst_trace_printf("# mouse-click abs %d,%d (rel %d,%d)\n", event.y, event.x,
                         event.y - origin_row, event.x - origin_column);
        int found = kst_mouse_key_at(event.y, event.x);
        if (found >= 0) {
            *key = found;
            return true;
        }
    }
    beep();
    return false;
}

} // namespace

void kst_mouse_origin(int column, int row) {
    base_column = column;
    base_row = row;
}

void kst_mouse_code_offset(int offset) {
    code_offset = offset;
    kst_trace_printf("# mouse_setcode %d\n", offset);
}

mouse_region* kst_mouse_mkregion(int y, int x, int height, int width, int code) {
    int stored = code + code_offset;
    auto found = std::find_if(regions.begin(), regions.end(), [stored](const mouse_region& region) {
        return region.code == stored;
    });
    mouse_region* region = nullptr;
    int previous = 0;
    if (found != regions.end()) {
        region = &*found;
        previous = region->code;
    } else {
        try {
            region = &regions.emplace_front();
        } catch (const std::bad_alloc&) {
            kst_fatal_error("cannot allocate memory in kst_mouse_mkregion");
        }
    }
    int x0 = x + base_column;
    int y0 = y + base_row;
    bool unchanged = found != regions.end() && region->mode == -1 && region->x0 == x0 &&
                     region->y0 == y0 && region->x1 == x0 + width && region->y1 == y0 + height;
    if (!unchanged)
        kst_trace_printf("# mouse_mkregion %d,%d %dx%d %d (%d)\n", y, x, height, width, previous,
                         code);
    *region = {.x0 = x0,
               .y0 = y0,
               .x1 = x0 + width,
               .y1 = y0 + height,
               .code = stored,
               .mode = -1,
               .step = 0,
               .cells = 0};
    return region;
}

mouse_region* kst_mouse_mkgrid(int y, int x, int height, int width, int code, int cells, int step,
                               int mode) {
    mouse_region* region = kst_mouse_mkregion(y, x, height, width, -KSTK_MOUSE_BASE - code);
    region->step = std::max(step, 1);
    region->mode = mode;
    region->cells = std::max(cells, 1);
    return region;
}

void kst_mouse_clear() {
    regions.clear();
}

kst_mouse_saved kst_mouse_save() {
    kst_mouse_saved saved{std::move(regions), base_column, base_row, code_offset};
    regions.clear();
    return saved;
}

// Moving the list keeps its nodes, so region pointers the widget still holds stay valid.
void kst_mouse_restore(kst_mouse_saved&& saved) {
    regions = std::move(saved.regions);
    base_column = saved.column;
    base_row = saved.row;
    code_offset = saved.offset;
}

int kst_mouse_key_at(int row, int column) {
    // Ordinary regions first, so that a button inside a list's area wins over the list.
    for (const mouse_region& region : regions) {
        if (region.code >= 0 && contains(region, row, column)) return region.code + KSTK_MOUSE_BASE;
    }
    for (const mouse_region& region : regions) {
        if (region.code < 0 && contains(region, row, column))
            return big_region_key(region, row, column);
    }
    return -1;
}

kst_click kst_decode_click(int key, bool two_lists) {
    if (key < KSTK_MOUSE_BASE) return {};
    const int code = key - KSTK_MOUSE_BASE;
    const int rows = two_lists ? KST_REGION_TWO_LISTS : KST_REGION_LIST;
    if (code >= rows) return {kst_click_kind::row, code - rows, false, code};
    if (code <= KST_REGION_LAST_BUTTON) return {kst_click_kind::button, code, false, code};
    const bool right = two_lists && code > KST_REGION_RIGHT_OFFSET;
    return {kst_click_kind::scroll, right ? code - KST_REGION_RIGHT_OFFSET : code, right, code};
}

int kst_mouse_region_count() {
    return static_cast<int>(std::distance(regions.begin(), regions.end()));
}

int kst_getc_mouse(WINDOW* win, int* fkey) {
    int key = -1;
    while (!mouse_key(win, fkey, &key)) {
    }
    return key;
}

int kst_getc_mouse_once(WINDOW* win, int* fkey) {
    int key = -1;
    return mouse_key(win, fkey, &key) ? key : KEY_MOUSE;
}

void kst_set_mouse_key_source(int (*source)(WINDOW* win, int* fkey)) {
    key_source = source;
}
