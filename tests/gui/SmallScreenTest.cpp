// Windows on a screen lower than Set Communication expanded and narrower than DALI Access:
// run on such a screen by the test SmallScreen.WindowsStayInsideTheFreeArea; on any other
// screen these tests skip themselves.
#include "app/Configurations.h"
#include "gui/UiFixture.h"
#include "gui/app/TFTessaroneFirmWare.h"
#include "gui/comm/TFParGen.h"
#include "gui/dali/TFDALI_Access.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

namespace {

class SmallScreen : public testing_support::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        free = QGuiApplication::primaryScreen()->availableGeometry();
        if (free.height() >= 676 || free.width() >= 1200) {
            GTEST_SKIP() << "not a small screen";
        }
        start();
        ASSERT_EQ(app::createConfiguration(*state, "Plant1"), 0);
    }

    // The window's frame and a control are inside the screen's free area, the control shown.
    void expectInside(QWidget* window, const char* control) {
        EXPECT_TRUE(free.contains(window->frameGeometry()))
            << window->frameGeometry().y() << " " << window->frameGeometry().height();
        auto* w = child<QWidget>(window, control);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isVisible()) << control;
        EXPECT_TRUE(free.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()))) << control;
    }

    QRect free;
};

TEST_F(SmallScreen, EveryWindowOpensInsideTheFreeArea) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog) {
            continue;
        }
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        QApplication::processEvents();
        EXPECT_TRUE(free.contains(w->frameGeometry()));
        if (w != windows->FTessaroneFirmWare.get()) {
            w->hide();
        }
    }
}

TEST_F(SmallScreen, SetCommunicationScrollsItsBoxesAndKeepsItsButtonsInSight) {
    TFParGen* dlg = windows->FParGen.get();
    dlg->show();
    QApplication::processEvents();
    auto* boxes = child<QScrollArea>(dlg, "SB_Boxes");
    expectInside(dlg, "Btn_OK");
    expectInside(dlg, "Btn_Cancel");
    ASSERT_TRUE(boxes->verticalScrollBar()->isVisible());
    EXPECT_GT(boxes->verticalScrollBar()->maximum(), 0);
    // the boxes keep their width beside the scroll bar
    EXPECT_EQ(boxes->viewport()->width(), 312);

    // Tab down to the last field brings it into sight
    auto* last = child<QLineEdit>(dlg, "E_GAT4");
    child<QLineEdit>(dlg, "E_IP1")->setFocus();
    for (int i = 0; i < 40 && QApplication::focusWidget() != last; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(QApplication::focusWidget(), last);
    const QRect seen(last->mapTo(boxes->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(boxes->viewport()->rect().contains(seen));

    // collapsed, the boxes fit: no scroll bar, the layout's own height
    for (const char* b :
         {"Btn_Modbus_Slave_Collapse", "Btn_DALI_Collapse", "Btn_Modbus_TCP_Slave_Collapse"}) {
        QTest::mouseClick(child<QPushButton>(dlg, b), Qt::LeftButton);
    }
    EXPECT_FALSE(boxes->verticalScrollBar()->isVisible());
    EXPECT_EQ(dlg->size(), QSize(312, 214));
    // expanded again on the low screen: up to its top, then the boxes scroll
    for (const char* b :
         {"Btn_Modbus_Slave_Expande", "Btn_DALI_Expande", "Btn_Modbus_TCP_Slave_Expande"}) {
        QTest::mouseClick(child<QPushButton>(dlg, b), Qt::LeftButton);
        expectInside(dlg, "Btn_OK");
    }
    EXPECT_TRUE(boxes->verticalScrollBar()->isVisible());
    dlg->reject();
}

TEST_F(SmallScreen, DaliAccessTakesTheScreensWidthAndItsTablesScroll) {
    TFDALI_Access* dlg = windows->FDALI_Access.get();
    dlg->show();
    QApplication::processEvents();
    expectInside(dlg, "Btn_OK");
    expectInside(dlg, "PC_DALI");
    EXPECT_EQ(child<QTabWidget>(dlg, "PC_DALI")->width(), dlg->width());
    EXPECT_LE(dlg->width(), free.width());
    dlg->reject();
}

} // namespace
