#pragma once

#include "lang/StringTable.h"

#include <QString>

namespace ui {

// A window that takes its texts from the string table.
class Translatable {
public:
    explicit Translatable(const lang::StringTable& table) : m_table(table) {}
    virtual ~Translatable() = default;
    Translatable(const Translatable&) = delete;
    Translatable& operator=(const Translatable&) = delete;

    // Copies the window's captions, hints, headers and list items from the string table.
    virtual void Set_Lang() = 0;

protected:
    // Entry n of the string table, in the language in use now.
    QString text(int index) const { return QString::fromStdString(m_table.text(index)); }

private:
    const lang::StringTable& m_table;
};

} // namespace ui
