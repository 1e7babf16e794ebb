#include "Setting.h"

Setting::~Setting() = default;
