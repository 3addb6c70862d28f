#pragma once

#include <QComboBox>

namespace ui {

// A drop-down list whose popup is at least as wide as its widest item, so that no entry shows
// cut ("1 - T... hall"), and where typing a digit finds an item that begins with a word by its
// number ("2" finds "DALI Channel 2"; "12" typed at once finds "DALI Channel 12").
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget* parent = nullptr);

    void showPopup() override;

    // The width the popup needs for its widest item (with its scroll bar when it has one).
    int popupWidthForItems() const;

    // The item whose number is `digits`: first one that begins with a word and whose first
    // number equals it, else the first whose number begins with it; -1 when none.
    int findByNumber(const QString& digits) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_typedNumber;
    qint64 m_lastDigitAt = 0;
};

} // namespace ui
