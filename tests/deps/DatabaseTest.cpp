#define PCRE2_CODE_UNIT_WIDTH 8
#include <gtest/gtest.h>
#include <pcre2.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace
{
void regexpFunction (sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* pattern = reinterpret_cast<const char*> (sqlite3_value_text (argv[0]));
    auto* text = reinterpret_cast<const char*> (sqlite3_value_text (argv[1]));
    if (pattern == nullptr || text == nullptr)
        return sqlite3_result_int (ctx, 0);
    int error = 0;
    PCRE2_SIZE offset = 0;
    auto* code = pcre2_compile (reinterpret_cast<PCRE2_SPTR> (pattern), PCRE2_ZERO_TERMINATED,
                                PCRE2_UTF | PCRE2_CASELESS | PCRE2_UCP, &error, &offset, nullptr);
    if (code == nullptr)
    {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message (error, message, sizeof (message));
        return sqlite3_result_error (ctx, reinterpret_cast<const char*> (message), -1);
    }
    auto* match = pcre2_match_data_create_from_pattern (code, nullptr);
    const int rc = pcre2_match (code, reinterpret_cast<PCRE2_SPTR> (text), PCRE2_ZERO_TERMINATED, 0, 0, match, nullptr);
    pcre2_match_data_free (match);
    pcre2_code_free (code);
    sqlite3_result_int (ctx, rc >= 0 ? 1 : 0);
}
}

TEST (SqliteAndPcre2, RegexpFunctionMatchesUnicodeCaselessly)
{
    sqlite3* db = nullptr;
    ASSERT_EQ (sqlite3_open (":memory:", &db), SQLITE_OK);
    ASSERT_EQ (sqlite3_create_function_v2 (db, "regexp", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                           regexpFunction, nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ (sqlite3_exec (db, "CREATE TABLE Music (artist TEXT);"
                                 "INSERT INTO Music VALUES ('Björk'), ('BJÖRK remix'), ('Bach');", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ (sqlite3_prepare_v2 (db, "SELECT artist FROM Music WHERE artist REGEXP ? ORDER BY rowid", -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_text (stmt, 1, "^bj[öo]rk", -1, SQLITE_STATIC);
    std::vector<std::string> found;
    while (sqlite3_step (stmt) == SQLITE_ROW)
        found.emplace_back (reinterpret_cast<const char*> (sqlite3_column_text (stmt, 0)));
    sqlite3_finalize (stmt);
    EXPECT_EQ (found, (std::vector<std::string> { "Björk", "BJÖRK remix" }));

    char* error = nullptr;
    EXPECT_NE (sqlite3_exec (db, "SELECT 'x' REGEXP '('", nullptr, nullptr, &error), SQLITE_OK);
    ASSERT_NE (error, nullptr);
    EXPECT_NE (std::string (error).find ("missing closing parenthesis"), std::string::npos);
    sqlite3_free (error);
    sqlite3_close (db);
}
