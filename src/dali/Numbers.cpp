#include "dali/Numbers.h"

namespace dali {

char Get_Decimal_Separator() {
    return ',';
}
bool Text_To_Float(std::string_view, char, double& value) {
    value = 0;
    return false;
}

} // namespace dali
