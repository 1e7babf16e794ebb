// One autotext key: a bracketed word in a nickname or status that is replaced by a live value
// whenever the text is sent ("autotext/parse"), and offered to the user in the identity page's
// list of keys ("autotext/fields"). When its value changes, every service whose texts use the key
// sends its identity again, so the server holds the expanded text.
#pragma once

#include <api/OwnedSubscription.h>
#include <api/Types.h>

#include <string>

class AutotextItem {
public:
    AutotextItem(std::string description, std::string key, std::string defaultValue);
    virtual ~AutotextItem() = default;
    AutotextItem(const AutotextItem&) = delete;
    AutotextItem& operator=(const AutotextItem&) = delete;

    // Computes the value anew and publishes it; the base publishes the default.
    virtual void Update();

    const std::string& Key() const { return m_key; }
    const std::string& Value() const { return m_value; }

    // The longest expansion the parse record holds, without its terminating zero.
    static constexpr size_t kLongestResult = 127;

protected:
    // Sends the identities that use the key when the new value differs or was never published.
    void Publish();

    const std::string& DefaultValue() const { return m_defaultValue; }
    std::string newValue;

private:
    static intptr_t OnParse(void* context, void* parameter);
    static intptr_t OnFields(void* context, void* parameter);
    void ResendIdentities() const;

    std::string m_description;
    std::string m_key;
    std::string m_value;
    std::string m_defaultValue;
    bool m_neverPublished { true };
    OwnedSubscription m_parseSubscription;
    OwnedSubscription m_fieldsSubscription;
};
