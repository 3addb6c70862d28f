#include "CheckDali.h"

int checkDali(const std::filesystem::path&) {
    return -1;
}
