#include "gui/parts/PlainText.h"

#include <QTextDocument>
#include <QWidget>

namespace ui {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    // white-space: pre keeps the text's own line breaks and blanks, as a plain tooltip shows them.
    return QStringLiteral("<span style=\"white-space: pre\">%1</span>").arg(text.toHtmlEscaped());
}

void setHint(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
}

} // namespace ui
