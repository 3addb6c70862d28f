#pragma once

namespace ui {

// A window that takes its texts from the string table.
class Translatable {
public:
    virtual ~Translatable() = default;
    // Copies the window's captions, hints, headers and list items from the string table.
    virtual void Set_Lang() = 0;
};

} // namespace ui
