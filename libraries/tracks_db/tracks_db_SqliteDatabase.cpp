#include <tracks_db/tracks_db_SqliteDatabase.h>

#include <skarn_text/skarn_Strings.h>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace sqlite_wrapper
{
//==============================================================================
Database::Database (const juce::String& p) : path (p)
{
    if (path.isNotEmpty())
        updateExisted();
}

Database::~Database()
{
    // Only this class's hooks run here: a derived database finalizes its
    // statements in its own destructor.
    if (connection != nullptr)
        closeConnection();
}

void Database::updateExisted()
{
    const juce::File file (path);
    existed = file.existsAsFile() && file.getSize() > 0;
}

bool Database::open()
{
    if (connection != nullptr)
        return true;

    if (! existed)
    {
        const auto folder = juce::File (path).getParentDirectory();
        if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
            return false;
    }

    // An existing file that cannot be written, or that sits in a folder
    // where its journal cannot be made, opens read-only: it can be read
    // whole, and no write can half-succeed on it.
    const juce::File file (path);
    readOnly = file.existsAsFile() && file.getSize() > 0
               && (! file.hasWriteAccess() || ! file.getParentDirectory().hasWriteAccess());
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2 (path.toRawUTF8(), &handle,
                                    readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), nullptr);
    if (rc != SQLITE_OK)
    {
        if (handle != nullptr)
        {
            connection = handle;
            onClosing();
            if (sqlite3_close (handle) == SQLITE_OK)
                connection = nullptr;
        }
        return false;
    }

    connection = handle;
    sqlite3_extended_result_codes (connection, 1);
    if (sqlite3_db_readonly (connection, "main") == 1)
        readOnly = true;

    onOpened();

    // SQLite opens any file lazily; read the schema now (after the derived
    // database's pragmas and time-outs apply) so that a file that is not a
    // database, or one that a hot journal cannot be rolled back into, fails
    // here before anything could write to it. A file shorter than its
    // header says is cut off.
    if (! isReadableDatabase())
    {
        onClosing();
        closeConnection();
        return false;
    }
    return true;
}

bool Database::isReadableDatabase()
{
    if (! execute ("SELECT count(*) FROM sqlite_master;"))
        return false;
    Statement pages (*this, "PRAGMA page_count;");
    Statement size (*this, "PRAGMA page_size;");
    if (! prepare (pages) || ! pages.step() || ! pages.hasRow() || ! prepare (size) || ! size.step() || ! size.hasRow())
        return false;
    const auto expected = (int64_t) pages.firstColumnInt() * (int64_t) size.firstColumnInt();
    return juce::File (path).getSize() >= expected;
}

bool Database::closeConnection()
{
    if (sqlite3_close (connection) != SQLITE_OK)
        return false;
    connection = nullptr;
    return true;
}

bool Database::close()
{
    // A write of another thread (the tag write thread's marks) ends first.
    const auto held = lockConnection();
    if (connection == nullptr)
        return true;
    onClosing();
    return closeConnection();
}

bool Database::setPath (const juce::String& newPath)
{
    if (newPath == path)
        return true;

    const bool wasOpen = connection != nullptr;
    if (wasOpen && ! close())
        return false;

    path = newPath;
    existed = false;
    if (path.isNotEmpty())
    {
        updateExisted();
        if (wasOpen && ! open())
            return false;
    }
    return true;
}

bool Database::prepare (Statement& statement)
{
    if (connection == nullptr)
        return false;
    sqlite3_stmt* handle = nullptr;
    const auto* text = statement.sql.toRawUTF8();
    const int rc = sqlite3_prepare_v2 (connection, text, (int) std::strlen (text), &handle, nullptr);
    if (rc != SQLITE_OK || handle == nullptr)
    {
        sqlite3_finalize (handle);
        return false;
    }
    statement.attach (handle);
    return true;
}

bool Database::execute (const juce::String& sql)
{
    Statement statement (*this, sql);
    if (! prepare (statement))
        return false;
    const bool result = statement.step();
    statement.finalize();
    return result;
}

bool Database::vacuum()
{
    const std::lock_guard<std::recursive_mutex> held (connectionLock);
    return execute ("VACUUM;");
}

namespace
{
juce::String savepointName (int depth) { return "bracket" + juce::String (depth); }
}

int Database::getBracketDepth() const noexcept
{
    return bracketOwner.load() == std::this_thread::get_id() ? bracketDepth.load() : 0;
}

bool Database::isTransactionAlive() const
{
    return connection != nullptr && sqlite3_get_autocommit (connection) == 0;
}

bool Database::beginTransaction (bool exclusive)
{
    connectionLock.lock();
    // The lock is held: a depth of this thread cannot change under us.
    const int depth = getBracketDepth();
    const bool begun = depth > 0 ? execute ("SAVEPOINT " + savepointName (depth) + ";")
                                 : execute (exclusive ? "BEGIN EXCLUSIVE;" : "BEGIN;");
    if (! begun)
    {
        connectionLock.unlock();
        return false;
    }
    bracketOwner = std::this_thread::get_id();
    ++bracketDepth;
    return true;
}

void Database::endBracket()
{
    // Only the thread that began the bracket holds its lock.
    if (bracketDepth.load() > 0 && bracketOwner.load() == std::this_thread::get_id())
    {
        if (--bracketDepth == 0)
            bracketOwner = std::thread::id();
        connectionLock.unlock();
    }
}

bool Database::commit()
{
    if (const int depth = getBracketDepth(); depth > 1)
    {
        // Kept for the outer bracket; a transaction SQLite rolled back on
        // its own holds none of it any more.
        const bool released = isTransactionAlive() && execute ("RELEASE " + savepointName (depth - 1) + ";");
        endBracket();
        return released;
    }
    bool committed = execute ("COMMIT;");
    if (! committed && connection != nullptr && sqlite3_get_autocommit (connection) == 0)
        execute ("ROLLBACK;");
    endBracket();
    return committed;
}

bool Database::rollback()
{
    if (const int depth = getBracketDepth(); depth > 1)
    {
        const auto name = savepointName (depth - 1);
        const bool rolledBack = isTransactionAlive() && execute ("ROLLBACK TO " + name + ";") && execute ("RELEASE " + name + ";");
        endBracket();
        return rolledBack;
    }
    const bool rolledBack = execute ("ROLLBACK;");
    endBracket();
    return rolledBack;
}

bool Database::isWriteFailure (int resultCode) noexcept
{
    const int primary = resultCode & 0xff;
    return primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_READONLY;
}

void Database::noteWriteFailure (int resultCode) noexcept
{
    lastWriteFailure = resultCode;
    ++writeFailures;
}

juce::String Database::describeWriteFailure (int resultCode)
{
    switch (resultCode & 0xff)
    {
        case SQLITE_FULL: return TRANS ("The disk is full");
        case SQLITE_READONLY: return TRANS ("The collection file cannot be written");
        case SQLITE_IOERR: return TRANS ("The disk could not be written");
        default: return {};
    }
}

namespace
{
std::atomic<Database::WriteRefusedHandler> writeRefusedHandler { nullptr };
}

void Database::setWriteRefusedHandler (WriteRefusedHandler handler) noexcept { writeRefusedHandler = handler; }

void Database::reportWriteRefused()
{
    // A database opened read-only refuses every write, the program's own
    // (working tables, albums, analyses, history) as well as the user's, and
    // its opening says so once; only a refusal by one opened for writing is
    // news.
    if (readOnly)
        return;
    if (auto handler = writeRefusedHandler.load())
        handler (path);
}

juce::String Database::getLastError() const
{
    return connection != nullptr ? juce::String::fromUTF8 (sqlite3_errmsg (connection)) : juce::String();
}

//==============================================================================
Statement::Statement (Database& db, const juce::String& text) : database (db), sql (text) {}

Statement::~Statement() { finalize(); }

void Statement::attach (sqlite3_stmt* newHandle)
{
    finalize();
    handle = newHandle;
    index = 1;
    rowPresent = false;
    deliveredRows = false;
    lastResult = 0;
}

bool Statement::setSql (const juce::String& text)
{
    if (! finalize())
        return false;
    sql = text;
    return true;
}

void Statement::reset()
{
    if (handle != nullptr)
        sqlite3_reset (handle);
    index = 1;
    rowPresent = false;
    deliveredRows = false;
    lastResult = 0;
}

bool Statement::failed() const noexcept
{
    const int primary = lastResult & 0xff;
    return lastResult != 0 && primary != SQLITE_ROW && primary != SQLITE_DONE && primary != SQLITE_OK;
}

bool Statement::step()
{
    index = 1;
    // A step that fails ends the rows: whatever the last good step left in
    // the columns is no row any more, and SQLite would start the statement
    // over at the next step, delivering the same rows again.
    rowPresent = false;
    if (handle == nullptr)
    {
        lastResult = SQLITE_MISUSE;
        return false;
    }

    // The clock is read only once a step has to be tried again: a query
    // steps once a row. The retries then have the whole limit.
    double deadline = -1.0;
    for (;;)
    {
        const int rc = sqlite3_step (handle);
        lastResult = rc;
        switch (rc)
        {
            case SQLITE_ROW:
                rowPresent = true;
                deliveredRows = true;
                return true;
            case SQLITE_DONE:
                return true;
            case SQLITE_LOCKED:
                // Resetting a query that has already delivered rows would
                // deliver them again.
                if (deliveredRows)
                    return false;
                sqlite3_reset (handle);
                break;
            case SQLITE_BUSY:
                break;
            default:
                if ((rc & 0xff) == SQLITE_READONLY)
                    database.reportWriteRefused();
                if (Database::isWriteFailure (rc))
                    database.noteWriteFailure (rc);
                return false;
        }
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (deadline < 0.0)
            deadline = now + database.getRetryLimitMs();
        if (now >= deadline)
            return false;
        juce::Thread::sleep (Database::retryPauseMs);
    }
}

bool Statement::bindNull()
{
    return handle != nullptr && sqlite3_bind_null (handle, index++) == SQLITE_OK;
}

bool Statement::bindInt (int32_t value)
{
    return handle != nullptr && sqlite3_bind_int (handle, index++, value) == SQLITE_OK;
}

bool Statement::bindInt64 (int64_t value)
{
    return handle != nullptr && sqlite3_bind_int64 (handle, index++, (sqlite3_int64) value) == SQLITE_OK;
}

bool Statement::bindDouble (double value)
{
    return handle != nullptr && sqlite3_bind_double (handle, index++, value) == SQLITE_OK;
}

bool Statement::bindText (const juce::String& text)
{
    if (text.isEmpty())
        return bindNull();
    if (handle == nullptr)
        return false;
    const auto* utf8 = text.toRawUTF8();
    return sqlite3_bind_text (handle, index++, utf8, (int) std::strlen (utf8), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool Statement::bindBlob (const void* bytes, int size)
{
    if (bytes == nullptr || size <= 0)
        return bindNull();
    return handle != nullptr && sqlite3_bind_blob (handle, index++, bytes, size, SQLITE_TRANSIENT) == SQLITE_OK;
}

int32_t Statement::columnInt()
{
    return handle != nullptr ? (int32_t) sqlite3_column_int (handle, index++) : 0;
}

int64_t Statement::columnInt64()
{
    return handle != nullptr ? (int64_t) sqlite3_column_int64 (handle, index++) : 0;
}

double Statement::columnDouble()
{
    return handle != nullptr ? sqlite3_column_double (handle, index++) : 0.0;
}

double Statement::columnDoubleOrNaN()
{
    if (handle == nullptr)
        return std::numeric_limits<double>::quiet_NaN();
    const int column = index++;
    const double value = sqlite3_column_double (handle, column);
    if (value == 0.0 && sqlite3_column_type (handle, column) != SQLITE_FLOAT)
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

juce::String Statement::columnText()
{
    if (handle == nullptr)
        return {};
    const int column = index++;
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (handle, column));
    if (text == nullptr)
        return {};
    const int size = sqlite3_column_bytes (handle, column);
    if (auto* shared = SharedTexts::current())
        return shared->get (text, size);
    // A damaged or foreign file may hold any bytes in a text column.
    return skarn::stringFromUtf8OrLatin1 (text, (size_t) size);
}

//==============================================================================
namespace
{
thread_local SharedTexts* sharedTexts = nullptr;

uint64_t hashOfBytes (const char* bytes, size_t size) noexcept
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
        h = (h ^ (uint8_t) bytes[i]) * 0x100000001b3ull;
    return h ^ (h >> 29);
}
}

SharedTexts::SharedTexts() : previous (sharedTexts)
{
    sharedTexts = this;
}

SharedTexts::~SharedTexts()
{
    sharedTexts = previous;
}

SharedTexts* SharedTexts::current() noexcept
{
    return sharedTexts;
}

juce::String SharedTexts::get (const char* bytes, int size)
{
    if (size <= 0)
        return {};
    const auto length = (size_t) size;
    const auto hash = hashOfBytes (bytes, length);
    if ((entries.size() + 1) * 2 > slots.size())
    {
        // At most half full.
        slots.assign (juce::jmax<size_t> (1024, slots.size() * 2), 0);
        const auto mask = slots.size() - 1;
        for (uint32_t e = 0; e < (uint32_t) entries.size(); ++e)
        {
            auto i = (size_t) entries[e].hash & mask;
            while (slots[i] != 0)
                i = (i + 1) & mask;
            slots[i] = e + 1;
        }
    }
    const auto mask = slots.size() - 1;
    auto i = (size_t) hash & mask;
    for (; slots[i] != 0; i = (i + 1) & mask)
    {
        const auto& entry = entries[slots[i] - 1];
        if (entry.hash != hash)
            continue;
        const auto* text = entry.text.toRawUTF8();
        if (std::strlen (text) == length && std::memcmp (text, bytes, length) == 0)
            return entry.text;
    }
    auto text = skarn::stringFromUtf8OrLatin1 (bytes, length);
    slots[i] = (uint32_t) entries.size() + 1;
    entries.push_back ({ text, hash });
    return text;
}

const void* Statement::columnBlob (int& size)
{
    size = 0;
    if (handle == nullptr)
        return nullptr;
    const int column = index++;
    const void* bytes = sqlite3_column_blob (handle, column);
    size = sqlite3_column_bytes (handle, column);
    return bytes;
}

int32_t Statement::firstColumnInt() const
{
    return handle != nullptr && rowPresent ? (int32_t) sqlite3_column_int (handle, 0) : 0;
}

juce::String Statement::firstColumnText() const
{
    if (handle == nullptr || ! rowPresent)
        return {};
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (handle, 0));
    return text != nullptr ? skarn::stringFromUtf8OrLatin1 (text, (size_t) sqlite3_column_bytes (handle, 0)) : juce::String();
}

int64_t Statement::firstColumnInt64() const
{
    return handle != nullptr && rowPresent ? (int64_t) sqlite3_column_int64 (handle, 0) : 0;
}

int Statement::peekColumnType() const
{
    return handle != nullptr && rowPresent ? sqlite3_column_type (handle, index) : SQLITE_NULL;
}

bool Statement::finalize()
{
    if (handle == nullptr)
        return true;
    sqlite3_reset (handle);
    const int rc = sqlite3_finalize (handle);
    handle = nullptr;
    index = 1;
    rowPresent = false;
    deliveredRows = false;
    return rc == SQLITE_OK;
}

juce::File Statement::getDatabasePath() const { return juce::File (database.getPath()); }
}
