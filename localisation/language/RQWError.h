#pragma once
// The localisation library's own exception class; the manager's unit and the language data both raise it.
#include "platform/rtl/SysUtils.h"

class ERQWError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};
