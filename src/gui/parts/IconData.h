#pragma once

// The program's icons drawn at build time (tools/render_icons): premultiplied ARGB pixels,
// `size` x `size`, row by row.
namespace ui::icon_data {

struct Entry {
    const char* name;
    int size;
    const unsigned int* pixels;
};

extern const Entry kEntries[];
extern const int kEntryCount;

} // namespace ui::icon_data
