#pragma once

#include "app/AppState.h"
#include "ui/Dialog.h"
#include "ui/Translatable.h"

#include <string>
#include <vector>

class QLabel;
class QListWidget;

namespace ui {
class FlatButton;
}

// Open Configuration.
class TFOpenConf : public ui::Dialog, public ui::Translatable {
    Q_OBJECT
public:
    explicit TFOpenConf(app::AppState& state);

    void Set_Lang() override;
    void Load_Existing_Configuration();
    int Search_Open_Conf(const std::string& name) const;
    void ListBox1Click();

    // The chosen name, set again at each showing; empty when no configuration was found.
    std::string Name_Conf;

protected:
    void createControls() override;
    void showEvent(QShowEvent* event) override; // FormShow
    void resizeEvent(QResizeEvent* event) override;

private:
    app::AppState& m_state;
    std::vector<std::string> m_names;
    QLabel* Label1 = nullptr;
    QListWidget* ListBox1 = nullptr;
    ui::FlatButton* Btn_OK = nullptr;
    ui::FlatButton* Btn_Cancel = nullptr;
};
