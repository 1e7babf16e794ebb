#include "controls/HtmlDocument.h"

#include "controls/TextCase.h"

#include <windows.h>

#include <map>
#include <optional>

namespace platform::controls {

namespace {

std::u16string Lower(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = ToLower(c);
    return out;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

struct Tag {
    std::u16string name; // lower case, without '/'
    bool closing { false };
    std::map<std::u16string, std::u16string> attributes; // names lower case, values decoded
};

// Parses the inside of "<...>".
Tag ParseTag(std::u16string_view inside)
{
    Tag tag;
    size_t i = 0;
    auto skip_space = [&] { while (i < inside.size() && IsSpace(inside[i])) ++i; };
    skip_space();
    if (i < inside.size() && inside[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    size_t start = i;
    while (i < inside.size() && !IsSpace(inside[i]) && inside[i] != u'/' && inside[i] != u'>')
        ++i;
    tag.name = Lower(inside.substr(start, i - start));
    for (;;) {
        skip_space();
        while (i < inside.size() && inside[i] == u'/')
            ++i;
        skip_space();
        if (i >= inside.size())
            break;
        start = i;
        while (i < inside.size() && !IsSpace(inside[i]) && inside[i] != u'=' && inside[i] != u'/')
            ++i;
        std::u16string name = Lower(inside.substr(start, i - start));
        skip_space();
        std::u16string value;
        if (i < inside.size() && inside[i] == u'=') {
            ++i;
            skip_space();
            if (i < inside.size() && (inside[i] == u'"' || inside[i] == u'\'')) {
                char16_t quote = inside[i++];
                start = i;
                while (i < inside.size() && inside[i] != quote)
                    ++i;
                value = HtmlDocument::DecodeEntities(inside.substr(start, i - start));
                if (i < inside.size())
                    ++i;
            } else {
                start = i;
                while (i < inside.size() && !IsSpace(inside[i]))
                    ++i;
                value = HtmlDocument::DecodeEntities(inside.substr(start, i - start));
            }
        }
        if (name.empty()) {
            ++i;
            continue;
        }
        tag.attributes.emplace(std::move(name), std::move(value));
    }
    return tag;
}

std::optional<COLORREF> ParseColor(std::u16string_view text)
{
    text = Trim(text);
    static const std::map<std::u16string, COLORREF> named {
        { u"black", RGB(0, 0, 0) }, { u"white", RGB(255, 255, 255) }, { u"red", RGB(255, 0, 0) },
        { u"green", RGB(0, 128, 0) }, { u"blue", RGB(0, 0, 255) }, { u"gray", RGB(128, 128, 128) },
        { u"grey", RGB(128, 128, 128) }, { u"navy", RGB(0, 0, 128) }, { u"silver", RGB(192, 192, 192) },
    };
    if (text.empty())
        return std::nullopt;
    if (text.front() != u'#') {
        auto it = named.find(Lower(text));
        if (it == named.end())
            return std::nullopt;
        return it->second;
    }
    text.remove_prefix(1);
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        c = ToLower(c);
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
        return -1;
    };
    int digits[6];
    if (text.size() == 3) {
        for (int k = 0; k < 3; ++k) {
            digits[2 * k] = digits[2 * k + 1] = hex(text[k]);
        }
    } else if (text.size() == 6) {
        for (int k = 0; k < 6; ++k)
            digits[k] = hex(text[k]);
    } else {
        return std::nullopt;
    }
    for (int d : digits) {
        if (d < 0)
            return std::nullopt;
    }
    return RGB(digits[0] * 16 + digits[1], digits[2] * 16 + digits[3], digits[4] * 16 + digits[5]);
}

// Inline CSS: "name: value; name: value".
std::map<std::u16string, std::u16string> ParseStyle(std::u16string_view css)
{
    std::map<std::u16string, std::u16string> out;
    while (!css.empty()) {
        size_t semi = css.find(u';');
        std::u16string_view decl = css.substr(0, semi);
        css = semi == std::u16string_view::npos ? std::u16string_view() : css.substr(semi + 1);
        size_t colon = decl.find(u':');
        if (colon == std::u16string_view::npos)
            continue;
        out[Lower(Trim(decl.substr(0, colon)))] = std::u16string(Trim(decl.substr(colon + 1)));
    }
    return out;
}

int ParseFontPercent(std::u16string_view value, int current)
{
    value = Trim(value);
    double number = 0;
    size_t i = 0;
    double scale = 1;
    bool fraction = false;
    for (; i < value.size(); ++i) {
        char16_t c = value[i];
        if (c == u'.') {
            fraction = true;
        } else if (c >= u'0' && c <= u'9') {
            if (fraction) {
                scale /= 10;
                number += (c - u'0') * scale;
            } else {
                number = number * 10 + (c - u'0');
            }
        } else {
            break;
        }
    }
    if (i == 0)
        return current;
    std::u16string unit = Lower(value.substr(i));
    if (unit == u"em")
        return static_cast<int>(number * 100 + 0.5);
    if (unit == u"%")
        return static_cast<int>(number + 0.5);
    if (unit == u"pt")
        return static_cast<int>(number * 100 / 9 + 0.5);
    if (unit == u"px")
        return static_cast<int>(number * 100 / 12 + 0.5);
    return current;
}

// A length attribute or property: pixels, or a percentage.
void ParseWidth(std::u16string_view value, HtmlBlock& block)
{
    value = Trim(value);
    int number = 0;
    size_t i = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9' && number < 100000; ++i)
        number = number * 10 + (value[i] - u'0');
    if (i == 0)
        return;
    block.width = number;
    block.width_percent = i < value.size() && value[i] == u'%';
}

int ParseNumber(std::u16string_view value, int fallback)
{
    value = Trim(value);
    int number = 0;
    size_t i = 0;
    for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9' && number < 10000; ++i)
        number = number * 10 + (value[i] - u'0');
    return i == 0 ? fallback : number;
}

// The box attributes of a table, a cell or a button, and their inline CSS.
HtmlBlock ParseBlock(const Tag& tag, int row_valign)
{
    HtmlBlock block;
    block.valign = row_valign;
    auto attribute = [&](const char16_t* name) -> const std::u16string* {
        auto it = tag.attributes.find(name);
        return it == tag.attributes.end() ? nullptr : &it->second;
    };
    if (auto* v = attribute(u"width"))
        ParseWidth(*v, block);
    if (auto* v = attribute(u"cellpadding"))
        block.padding = ParseNumber(*v, block.padding);
    if (auto* v = attribute(u"cellspacing"))
        block.spacing = ParseNumber(*v, block.spacing);
    if (auto* v = attribute(u"border"))
        block.border = ParseNumber(*v, 1);
    if (auto* v = attribute(u"align")) {
        std::u16string a = Lower(*v);
        block.align = a == u"center" ? 1 : a == u"right" ? 2 : 0;
    }
    if (auto* v = attribute(u"valign")) {
        std::u16string a = Lower(*v);
        block.valign = a == u"top" ? 0 : a == u"bottom" ? 2 : 1;
    }
    if (auto* v = attribute(u"bgcolor")) {
        if (auto c = ParseColor(*v)) {
            block.has_background = true;
            block.background = *c;
        }
    }
    if (auto* css = attribute(u"style")) {
        for (const auto& [name, value] : ParseStyle(*css)) {
            if (name == u"background-color" || name == u"background") {
                if (auto c = ParseColor(value)) {
                    block.has_background = true;
                    block.background = *c;
                }
            } else if (name == u"width")
                ParseWidth(value, block);
            else if (name == u"margin-top")
                block.margin_top = ParseFontPercent(value, 0);
            else if (name == u"margin-bottom")
                block.margin_bottom = ParseFontPercent(value, 0);
            else if (name == u"vertical-align") {
                std::u16string a = Lower(value);
                block.valign = a == u"top" ? 0 : a == u"bottom" ? 2 : 1;
            }
        }
    }
    return block;
}

class Builder {
public:
    Builder(std::vector<HtmlItem>& items, std::vector<HtmlLink>& links) : m_items(items), m_links(links) { }

    void text(std::u16string_view raw)
    {
        std::u16string decoded = HtmlDocument::DecodeEntities(raw);
        std::u16string collapsed;
        for (char16_t c : decoded) {
            if (IsSpace(c)) {
                if (!collapsed.empty() && collapsed.back() == u' ')
                    continue;
                if (collapsed.empty() && (m_at_line_start || m_pending_space))
                    continue;
                collapsed.push_back(u' ');
            } else {
                collapsed.push_back(c == 0xA0 ? u' ' : c);
            }
        }
        if (collapsed.empty())
            return;
        if (collapsed.front() != u' ')
            flush_space();
        m_pending_space = collapsed.back() == u' ';
        if (m_pending_space)
            collapsed.pop_back();
        if (collapsed.empty())
            return;
        HtmlItem item;
        item.text = std::move(collapsed);
        item.style = style();
        m_items.push_back(std::move(item));
        m_at_line_start = false;
    }

    void line_break()
    {
        m_items.push_back({ HtmlItem::Kind::LineBreak, { }, { }, style(), { } });
        m_at_line_start = true;
        m_pending_space = false;
    }

    void paragraph_break()
    {
        m_pending_space = false;
        if (m_items.empty() || m_items.back().kind == HtmlItem::Kind::ParagraphBreak
            || m_items.back().kind == HtmlItem::Kind::CellStart)
            return;
        if (m_items.back().kind == HtmlItem::Kind::LineBreak && m_at_line_start)
            m_items.back().kind = HtmlItem::Kind::ParagraphBreak;
        else
            m_items.push_back({ HtmlItem::Kind::ParagraphBreak, { }, { }, style(), { } });
        m_at_line_start = true;
    }

    void block_break()
    {
        if (!m_at_line_start)
            line_break();
    }

    // A space between two runs stays with the first, so a link does not begin with one.
    void flush_space()
    {
        if (m_pending_space && !m_at_line_start) {
            if (!m_items.empty() && m_items.back().kind == HtmlItem::Kind::Text)
                m_items.back().text.push_back(u' ');
            else
                m_items.push_back({ HtmlItem::Kind::Text, u" ", { }, style(), { } });
        }
        m_pending_space = false;
    }

    // A table's, row's or cell's mark: what follows starts on a line of its own.
    void structure(HtmlItem::Kind kind, const HtmlBlock& block = {})
    {
        HtmlItem item;
        item.kind = kind;
        item.style = style();
        item.block = block;
        m_items.push_back(std::move(item));
        m_at_line_start = true;
        m_pending_space = false;
    }

    void inline_item(HtmlItem item)
    {
        flush_space();
        item.style = style();
        m_items.push_back(std::move(item));
        m_at_line_start = false;
    }

    void open(const Tag& tag)
    {
        HtmlStyle s = style();
        if (tag.name == u"b" || tag.name == u"strong" || tag.name == u"th"
            || (tag.name.size() == 2 && tag.name[0] == u'h' && tag.name[1] >= u'1' && tag.name[1] <= u'6'))
            s.bold = true;
        if (tag.name == u"u")
            s.underline = true;
        if (tag.name == u"a") {
            auto href = tag.attributes.find(u"href");
            if (href != tag.attributes.end()) {
                auto target = tag.attributes.find(u"target");
                m_links.push_back({ href->second, target == tag.attributes.end() ? u"" : target->second });
                s.link = static_cast<int>(m_links.size()) - 1;
                s.underline = true;
            }
        }
        if (tag.name == u"font") {
            auto color = tag.attributes.find(u"color");
            if (color != tag.attributes.end()) {
                if (auto c = ParseColor(color->second)) {
                    s.has_color = true;
                    s.color = *c;
                }
            }
        }
        auto align = tag.attributes.find(u"align");
        if (align != tag.attributes.end() && tag.name != u"table") { // a table's align places the table
            std::u16string a = Lower(align->second);
            s.align = a == u"center" ? 1 : a == u"right" ? 2 : 0;
        }
        if (tag.name == u"center")
            s.align = 1;
        auto css = tag.attributes.find(u"style");
        if (css != tag.attributes.end()) {
            for (const auto& [name, value] : ParseStyle(css->second)) {
                if (name == u"font-weight")
                    s.bold = Lower(value) == u"bold" || value == u"700" || value == u"800" || value == u"900";
                else if (name == u"color") {
                    if (auto c = ParseColor(value)) {
                        s.has_color = true;
                        s.color = *c;
                    }
                } else if (name == u"font-size")
                    s.font_percent = ParseFontPercent(value, s.font_percent) * style().font_percent / 100;
                else if (name == u"text-align") {
                    std::u16string a = Lower(value);
                    s.align = a == u"center" ? 1 : a == u"right" ? 2 : 0;
                }
            }
        }
        m_stack.push_back({ tag.name, s });
    }

    void close(const std::u16string& name)
    {
        for (size_t i = m_stack.size(); i > 0; --i) {
            if (m_stack[i - 1].name == name) {
                m_stack.resize(i - 1);
                return;
            }
        }
    }

    HtmlStyle style() const { return m_stack.empty() ? HtmlStyle { } : m_stack.back().style; }

private:
    struct Open {
        std::u16string name;
        HtmlStyle style;
    };
    std::vector<HtmlItem>& m_items;
    std::vector<HtmlLink>& m_links;
    std::vector<Open> m_stack;
    bool m_at_line_start { true };
    bool m_pending_space { false };
};

bool IsVoid(const std::u16string& name)
{
    return name == u"br" || name == u"img" || name == u"input" || name == u"hr" || name == u"meta"
        || name == u"link";
}

}

void HtmlDocument::clear()
{
    m_source.clear();
    m_items.clear();
    m_links.clear();
    m_has_background = false;
    m_background = 0;
}

void HtmlDocument::append(std::string_view utf8)
{
    if (utf8.empty())
        return;
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::u16string wide(n > 0 ? n : 0, u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    append(std::u16string_view(wide));
}

void HtmlDocument::append(std::u16string_view text)
{
    m_source.append(text);
    parse();
}

std::u16string HtmlDocument::DecodeEntities(std::u16string_view text)
{
    static const std::map<std::u16string, char16_t> named {
        { u"amp", u'&' }, { u"lt", u'<' }, { u"gt", u'>' }, { u"quot", u'"' }, { u"apos", u'\'' },
        { u"nbsp", 0xA0 }, { u"copy", 0xA9 }, { u"reg", 0xAE }, { u"middot", 0xB7 },
    };
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'&') {
            out.push_back(text[i]);
            continue;
        }
        size_t semi = text.find(u';', i);
        if (semi == std::u16string_view::npos || semi - i > 10) {
            out.push_back(u'&');
            continue;
        }
        std::u16string_view body = text.substr(i + 1, semi - i - 1);
        std::optional<uint32_t> code;
        if (!body.empty() && body[0] == u'#') {
            uint32_t value = 0;
            bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            size_t k = hex ? 2 : 1;
            bool ok = k < body.size();
            for (; k < body.size() && ok; ++k) {
                char16_t c = ToLower(body[k]);
                int d = (c >= u'0' && c <= u'9') ? c - u'0' : (hex && c >= u'a' && c <= u'f') ? c - u'a' + 10 : -1;
                if (d < 0 || value > 0x10FFFF)
                    ok = false;
                else
                    value = value * (hex ? 16 : 10) + d;
            }
            if (ok && value > 0 && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                code = value;
        } else {
            auto it = named.find(std::u16string(body));
            if (it != named.end())
                code = it->second;
        }
        if (!code) {
            out.push_back(u'&');
            continue;
        }
        if (*code >= 0x10000) {
            uint32_t v = *code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(*code));
        }
        i = semi;
    }
    return out;
}

void HtmlDocument::parse()
{
    m_items.clear();
    m_links.clear();
    m_has_background = false;
    Builder builder(m_items, m_links);
    std::u16string_view src = m_source;
    size_t i = 0;
    std::u16string skip_until; // inside <script>, <style>, <title>, <head>
    // Open tables, innermost last; rows and cells close when the next one opens, as in HTML.
    struct TableContext {
        bool row_open { false };
        bool row_tag { false };
        int row_valign { 1 };
        bool cell_open { false };
        std::u16string cell_tag;
    };
    std::vector<TableContext> tables;
    auto close_cell = [&] {
        TableContext& t = tables.back();
        if (!t.cell_open)
            return;
        builder.structure(HtmlItem::Kind::CellEnd);
        builder.close(t.cell_tag);
        t.cell_open = false;
    };
    auto close_row = [&] {
        close_cell();
        TableContext& t = tables.back();
        if (!t.row_open)
            return;
        builder.structure(HtmlItem::Kind::RowEnd);
        if (t.row_tag)
            builder.close(u"tr");
        t.row_open = false;
    };
    auto close_table = [&] {
        close_row();
        builder.structure(HtmlItem::Kind::TableEnd);
        builder.close(u"table");
        tables.pop_back();
    };
    while (i < src.size()) {
        size_t lt = src.find(u'<', i);
        if (lt == std::u16string_view::npos)
            lt = src.size();
        // Text between a table's cells is not shown.
        if (lt > i && skip_until.empty() && (tables.empty() || tables.back().cell_open))
            builder.text(src.substr(i, lt - i));
        if (lt >= src.size())
            break;
        if (src.substr(lt, 4) == u"<!--") {
            size_t end = src.find(u"-->", lt + 4);
            i = end == std::u16string_view::npos ? src.size() : end + 3;
            continue;
        }
        size_t gt = src.find(u'>', lt);
        if (gt == std::u16string_view::npos)
            break; // an unfinished tag: wait for more source
        Tag tag = ParseTag(src.substr(lt + 1, gt - lt - 1));
        i = gt + 1;
        if (!skip_until.empty()) {
            if (tag.closing && tag.name == skip_until)
                skip_until.clear();
            continue;
        }
        if (tag.name.empty() || tag.name[0] == u'!' || tag.name[0] == u'?')
            continue;
        if (!tag.closing && (tag.name == u"script" || tag.name == u"style" || tag.name == u"title"
                             || tag.name == u"head")) {
            skip_until = tag.name;
            continue;
        }
        const std::u16string& name = tag.name;
        if (name == u"table" || name == u"tr" || name == u"td" || name == u"th") {
            if (name == u"table" && !tag.closing) {
                builder.block_break();
                builder.structure(HtmlItem::Kind::TableStart, ParseBlock(tag, 1));
                builder.open(tag);
                tables.emplace_back();
            } else if (tables.empty()) {
                continue; // rows and cells outside a table
            } else if (name == u"table") {
                close_table();
            } else if (name == u"tr") {
                close_row();
                if (!tag.closing) {
                    builder.structure(HtmlItem::Kind::RowStart);
                    builder.open(tag);
                    tables.back().row_open = true;
                    tables.back().row_tag = true;
                    tables.back().row_valign = ParseBlock(tag, 1).valign;
                }
            } else {
                close_cell();
                if (!tag.closing) {
                    TableContext& t = tables.back();
                    if (!t.row_open) {
                        builder.structure(HtmlItem::Kind::RowStart);
                        t.row_open = true;
                        t.row_tag = false;
                        t.row_valign = 1;
                    }
                    builder.structure(HtmlItem::Kind::CellStart, ParseBlock(tag, t.row_valign));
                    builder.open(tag);
                    t.cell_open = true;
                    t.cell_tag = name;
                }
            }
            continue;
        }
        bool paragraph = name == u"p" || (name.size() == 2 && name[0] == u'h' && name[1] >= u'1' && name[1] <= u'6');
        bool block = name == u"div" || name == u"ul" || name == u"li"
            || name == u"center" || name == u"hr";
        if (tag.closing) {
            if (paragraph)
                builder.paragraph_break();
            else if (block)
                builder.block_break();
            builder.close(name);
            continue;
        }
        if (paragraph)
            builder.paragraph_break();
        else if (block)
            builder.block_break();
        if (name == u"body") {
            auto css = tag.attributes.find(u"style");
            if (css != tag.attributes.end()) {
                auto props = ParseStyle(css->second);
                auto bg = props.find(u"background-color");
                if (bg != props.end()) {
                    if (auto c = ParseColor(bg->second)) {
                        m_has_background = true;
                        m_background = *c;
                    }
                }
            }
            auto bgcolor = tag.attributes.find(u"bgcolor");
            if (bgcolor != tag.attributes.end()) {
                if (auto c = ParseColor(bgcolor->second)) {
                    m_has_background = true;
                    m_background = *c;
                }
            }
        }
        if (name == u"br") {
            builder.line_break();
        } else if (name == u"img") {
            auto src_attr = tag.attributes.find(u"src");
            HtmlItem image;
            image.kind = HtmlItem::Kind::Image;
            image.source = src_attr == tag.attributes.end() ? u"" : src_attr->second;
            auto alt = tag.attributes.find(u"alt");
            if (alt != tag.attributes.end())
                image.text = alt->second;
            builder.inline_item(std::move(image));
        } else if (name == u"input") {
            auto type = tag.attributes.find(u"type");
            if (type != tag.attributes.end() && Lower(type->second) == u"button") {
                HtmlItem button;
                button.kind = HtmlItem::Kind::Button;
                auto value = tag.attributes.find(u"value");
                auto nm = tag.attributes.find(u"name");
                button.block = ParseBlock(tag, 1);
                button.text = value == tag.attributes.end() ? u"" : value->second;
                button.source = nm == tag.attributes.end() ? u"" : nm->second;
                builder.inline_item(std::move(button));
            }
        }
        if (!IsVoid(name))
            builder.open(tag);
    }
    // A table the source has not finished yet is laid out as far as it goes.
    while (!tables.empty())
        close_table();
}

std::u16string HtmlDocument::plain_text() const
{
    std::u16string out;
    bool first_cell = true;
    for (const HtmlItem& item : m_items) {
        switch (item.kind) {
        case HtmlItem::Kind::RowStart:
            first_cell = true;
            break;
        case HtmlItem::Kind::CellStart:
            if (!first_cell)
                out += u" ";
            first_cell = false;
            break;
        case HtmlItem::Kind::RowEnd:
            out += u"\n";
            break;
        case HtmlItem::Kind::TableStart:
        case HtmlItem::Kind::CellEnd:
        case HtmlItem::Kind::TableEnd:
            break;
        case HtmlItem::Kind::Text:
            out += item.text;
            break;
        case HtmlItem::Kind::LineBreak:
            out += u"\n";
            break;
        case HtmlItem::Kind::ParagraphBreak:
            out += u"\n\n";
            break;
        case HtmlItem::Kind::Image:
            out += u"[" + item.text + u"]";
            break;
        case HtmlItem::Kind::Button:
            out += u"[" + item.text + u"]";
            break;
        }
    }
    return out;
}

}
