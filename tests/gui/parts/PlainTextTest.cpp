// Texts of a language file are data from elsewhere: whatever markup they hold is shown as the
// characters it is written with, and never makes the program read a file.

#include "gui/parts/PlainText.h"
#include "gui/UiFixture.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"
#include "gui/parts/Messages.h"
#include "support/LoopbackHttpServer.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QMessageBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolTip>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::writeFile;
using ui::Messages;

namespace {

// A FIFO that reports whether anything opened it for reading. A reader that opens it blocks
// until a writer comes; the watcher is that writer, so the reader gets an empty file at once
// and the test goes on instead of hanging.
class WatchedFifo {
public:
    explicit WatchedFifo(fs::path path) : m_path(std::move(path)) {
        EXPECT_EQ(::mkfifo(m_path.c_str(), 0600), 0);
        m_thread = std::thread([this] {
            while (!m_stop) {
                const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) { // only succeeds while a reader has it open
                    m_opened = true;
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~WatchedFifo() {
        m_stop = true;
        m_thread.join();
    }
    WatchedFifo(const WatchedFifo&) = delete;
    WatchedFifo& operator=(const WatchedFifo&) = delete;

    const fs::path& path() const { return m_path; }
    bool opened() const { return m_opened; }

private:
    fs::path m_path;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_thread;
};

// What a tooltip shows: rich text rendered, plain text as it is.
QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument doc;
    doc.setHtml(tip);
    return doc.toPlainText();
}

class PlainTextTest : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        fifo = std::make_unique<WatchedFifo>(workspace.path() / "picture");
    }
    void TearDown() override { Messages::stopScripting(); }

    // Entry n of the hostile language: markup and a picture that would be read from the FIFO.
    QString hostile(int n) const {
        return QStringLiteral("<img src=\"%1\"><b>%2</b>")
            .arg(QString::fromStdString(fifo->path().string()))
            .arg(n);
    }

    // Every entry of the table replaced by its hostile text, and that language chosen.
    void startHostile() {
        std::string lines;
        for (int n = 0; n < 3000; ++n) {
            lines += "STR" + std::to_string(n) + " = \xC2\xB6" + hostile(n).toStdString() +
                     "\xC2\xB6\r\n";
        }
        writeFile(workspace.path() / "LANGUAGE" / "Hostile.lng", lines);
        writeFile(workspace.path() / "Tessaron.xml",
                  "<Conf_Settings><lastlang><language>Hostile</language></lastlang>"
                  "</Conf_Settings>");
        start();
        ASSERT_EQ(state->Language_Name, "Hostile");
    }

    // Shows the window with each of its pages, and every hint of it as the mouse would.
    void showEverything(QWidget* window) {
        window->show();
        QApplication::processEvents();
        if (auto* dialog = qobject_cast<ui::LazyDialog*>(window)) {
            dialog->ensureControls();
        }
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                QApplication::processEvents();
            }
        }
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->toolTip().isEmpty()) {
                QToolTip::showText(QPoint(10, 10), w->toolTip(), w);
                tips << shownToolTip(w->toolTip());
            }
        }
        for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
            QAbstractItemModel* model = view->model();
            for (int col = 0; model && col < model->columnCount(); ++col) {
                const QString tip =
                    model->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString();
                if (!tip.isEmpty()) {
                    QToolTip::showText(QPoint(10, 10), tip, view);
                    tips << shownToolTip(tip);
                }
            }
        }
        QToolTip::hideText();
        QApplication::processEvents();
    }

    std::unique_ptr<WatchedFifo> fifo;
    QStringList tips;
};

TEST_F(PlainTextTest, MarkupInALanguageFileIsShownAsWrittenAndReadsNothing) {
    startHostile();
    QList<QWidget*> all = {windows->FTessaroneFirmWare.get(),
                           windows->FNew_Project.get(),
                           windows->FOpenConf.get(),
                           windows->FSoftOptions.get(),
                           windows->FParGen.get(),
                           windows->FDALI_Access.get()};
    for (QWidget* window : all) {
        showEverything(window);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            // The two update links are rich text on purpose; the toolkit's own tooltip
            // label is what shows the hints.
            const QString name = label->objectName();
            if (!label->text().isEmpty() && name != "LL_Update" && name != "LL_Check_Update" &&
                name != "qtooltip_label") {
                EXPECT_EQ(label->textFormat(), Qt::PlainText)
                    << qPrintable(window->objectName()) << " " << qPrintable(name);
            }
        }
        if (window != all.front()) {
            window->hide();
        }
    }
    EXPECT_FALSE(fifo->opened()) << "a text of the language file was read as markup";

    auto* main = windows->FTessaroneFirmWare.get();
    EXPECT_EQ(child<QLabel>(main, "L_Begin")->text(), hostile(0));
    EXPECT_EQ(child<QLabel>(windows->FParGen.get(), "L_SW_Desc")->text(), hostile(401));
    EXPECT_EQ(child<QLabel>(windows->FNew_Project.get(), "Label1")->text(), hostile(102));
    EXPECT_TRUE(tips.contains(hostile(22))) << "the hint of Btn_New";
    EXPECT_TRUE(tips.contains(hostile(109))) << "the hint of OK in New Configuration";
    EXPECT_TRUE(tips.contains(hostile(428))) << "a hint of Set Communication";
    for (const QString& tip : tips) {
        EXPECT_TRUE(tip.startsWith("<img src=")) << qPrintable(tip);
    }
}

TEST_F(PlainTextTest, UpdateLinkShowsTheTableTextAsWritten) {
    startHostile();
    auto& main = *windows->FTessaroneFirmWare;
    main.show();
    testing_support::LoopbackHttpServer server(
        testing_support::LoopbackHttpServer::reply(200, "ver. 9.999"));
    windows->FSoftOptions->setVersionServer(server.baseUrl(), 2000);
    main.Timer_UpdateTimer();
    ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.versionCheckRunning(); }, 10000));
    auto* link = child<QLabel>(&main, "LL_Update");
    ASSERT_FALSE(link->isHidden());
    EXPECT_EQ(link->textFormat(), Qt::RichText) << "the link stays a link";
    link->adjustSize();
    QTextDocument doc;
    doc.setHtml(link->text());
    EXPECT_EQ(doc.toPlainText(), hostile(19));
    EXPECT_FALSE(fifo->opened());
}

TEST_F(PlainTextTest, MessageBoxesShowTheirTextAsWritten) {
    Messages::stopScripting();
    const QString text = hostile(7) + "\nline two";
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    testing_support::whenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        format = box->textFormat();
        shown = box->text();
        box->buttons().front()->click(); // its only button, OK
    });
    Messages::error(nullptr, text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
    EXPECT_FALSE(fifo->opened());
}

TEST(PlainToolTip, OnlyTextsThatLookLikeMarkupAreEscaped) {
    struct Case {
        const char* text;
        bool changed;
    };
    const Case cases[] = {
        {"Save the configuration", false},
        {"a < b and c > d", true}, // taken for a tag <b ...>: it would lose its words
        {"5 > 3", false},
        {"<b>bold</b>", true},
        {"&lt;entity", true},
        {"two\n<i>lines</i>", false}, // markup is only guessed from the first line
        {"  <img src=\"/dev/zero\">", true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString tip = ui::plainToolTip(text);
        EXPECT_EQ(tip != text, c.changed) << c.text;
        EXPECT_EQ(shownToolTip(tip), text) << c.text;
    }
}

} // namespace
