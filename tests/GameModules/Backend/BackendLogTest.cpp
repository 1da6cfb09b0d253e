/*
 * Runs the masking over a table of texts: the string value of a member named secret becomes three
 * asterisks, while the rest of the text stays as it was.
 */
#include "GameModules/Backend/BackendLog.h"

#include <gtest/gtest.h>

namespace
{

using Game::BackendLog;

TEST(BackendLog, MasksTheValueOfEverySecretMember)
{
    struct Case
    {
        const char* text;
        const char* masked;
    };
    // An escaped quote does not end a value, so the second text is masked past it, and a value cut
    // off before its closing quote is masked to the end.
    const Case cases[] = {
        {R"({"uuid":"u","secret":"abc","name":"n"})", R"({"uuid":"u","secret":"***","name":"n"})"},
        {R"({"secret" : "a\"b", "x":{"secret":"c"}})", R"({"secret" : "***", "x":{"secret":"***"}})"},
        {R"({"uuid":"0000","secret":"cut off mid-val)", R"({"uuid":"0000","secret":"***)"},
        {R"({"secret":5})", R"({"secret":5})"},
        {R"({"secretary":"kept","note":"secret"})", R"({"secretary":"kept","note":"secret"})"},
        {"no json here", "no json here"},
        {R"("secret")", R"("secret")"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackendLog::MaskSecrets(c.text), c.masked) << c.text;
}

} // namespace
