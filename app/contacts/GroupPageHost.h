// What the pages of the group properties dialog need of it: the dialog as the pages' tabbed form,
// and the group it shows (null before one is set).
#pragma once

#include <toolkit/TabbedForm.h>

#include <api/Types.h>

class GroupPageHost {
public:
    virtual ~GroupPageHost() = default;
    virtual TabbedForm& Form() = 0;
    // Borrowed: the dialog holds the reference.
    virtual GroupHandle Group() const = 0;
};
