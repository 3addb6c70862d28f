#pragma once

#include "app/AppState.h"
#include "gui/parts/Dialog.h"

#include <string>
#include <vector>

class QLabel;
class QListWidget;

struct OpenConfControls {
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
};

// Open Configuration.
class TFOpenConf : public ui::DialogWith<OpenConfControls> {
    Q_OBJECT
public:
    explicit TFOpenConf(app::AppState& state);

    void Load_Existing_Configuration();
    int Search_Open_Conf(const std::string& name) const;
    void ListBox1Click();

    std::string Name_Conf;

protected:
    void buildControls() override;
    void setControlTexts() override;
    void layOutControls() override;
    void showEvent(QShowEvent* event) override; // FormShow
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    app::AppState& m_state;
    std::vector<std::string> m_names;
};
