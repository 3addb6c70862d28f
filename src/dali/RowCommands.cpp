#include "dali/RowCommands.h"

namespace dali {

int pasteMessage(PasteResult result) {
    switch (result) {
    case PasteResult::NotCopied:
        return kMsgNothingCopied;
    case PasteResult::WrongWidth:
        return kMsgBadCopy;
    default:
        return 0;
    }
}

void Grid_Copy_Row(const Grid&, int, RowClipboard&) {}
PasteResult Grid_Paste_Row(Grid&, int, bool, const RowClipboard&, const AskFn&) {
    return PasteResult::NotCopied;
}
void Grid_Insert_Row(int, Grid&, bool) {}
void Grid_Delete_Row(int, Grid&) {}
void Grid_Copy_Row_Check(const Grid&, int, RowClipboard&) {}
PasteResult Grid_Paste_Row_Check(Grid&, int, bool, const RowClipboard&, const AskFn&) {
    return PasteResult::NotCopied;
}
void Grid_Insert_Row_Check(int, Grid&, bool) {}
void Grid_Delete_Row_Check(int, Grid&, bool) {}
bool Grid_Header_DblClick(Grid&, int, int, bool, const MeasureFn&) {
    return false;
}
bool Grid_Enter_Key(Grid&, char&, bool) {
    return false;
}

} // namespace dali
