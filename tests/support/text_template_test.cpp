/*
 * Checks how message templates get their numbered arguments filled in, and that text passes
 * through unchanged when no translator is given.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/text_template.h"

namespace {

struct FillCase {
    const char* Template;
    std::initializer_list<std::string_view> Args;
    const char* Expected;
};

TEST(TextTemplate, FillsPlaceholdersInOnePassAsQStringArgDoes) {
    // The number picks the argument, counting from 1, so "%2 before %1" with a and b gives "b
    // before a". Inserted text is not scanned again, which keeps the "%2" inside an argument as it
    // is.
    const FillCase cases[] = {
        {"键盘已连接，可以写入（%1）", {"/dev/hidraw0"}, "键盘已连接，可以写入（/dev/hidraw0）"},
        {"（%1）：%2", {"/dev/hidraw3", "EIO"}, "（/dev/hidraw3）：EIO"},
        {"%2 before %1", {"a", "b"}, "b before a"},
        {"%1 twice %1", {"x"}, "x twice x"},
        // An argument's own % signs are text, never placeholders.
        {"list failed: %1", {"50% done, %2 left"}, "list failed: 50% done, %2 left"},
        // A placeholder without an argument, and other % signs, stay.
        {"%1 and %2", {"one"}, "one and %2"},
        {"100% sure, %x, %", {}, "100% sure, %x, %"},
        {"%0 is no placeholder", {"a"}, "%0 is no placeholder"},
        {"", {"a"}, ""},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.Template);
        EXPECT_EQ(FillTemplate(c.Template, c.Args), c.Expected);
    }
}

TEST(TextTemplate, TranslatorIsOptional) {
    EXPECT_EQ(TranslatedText({}, "开始查找设备"), "开始查找设备");
    // The brackets show that the translator really ran.
    const TextTranslator upper = [](std::string_view source) { return std::string("[").append(source).append("]"); };
    EXPECT_EQ(TranslatedText(upper, "x"), "[x]");
}

}  // namespace
