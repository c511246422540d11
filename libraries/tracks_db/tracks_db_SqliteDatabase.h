#pragma once

// A thin layer over SQLite: one database file with one connection, and
// statements on it that bind parameters and read columns through one running
// index. Every operation that can fail answers false; nothing is logged for
// the user.

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sqlite_wrapper
{
class Statement;

/** One database file and its connection (null while closed). Derived
    databases register functions and pragmas in onOpened and finalize their
    statements in onClosing: a connection with live statements cannot close. */
class Database
{
public:
    explicit Database (const juce::String& path = {});
    virtual ~Database();

    /** Creates the file's folder when the file did not exist, opens the
        connection (creating the file), switches extended result codes on,
        calls onOpened and checks that the file reads as a database. A file
        that is not a database (or is cut short, or cannot be read) closes
        again: false, and its bytes are left alone. */
    bool open();
    /** onClosing, then closes; false (still open) when SQLite refuses. */
    bool close();
    bool isOpen() const noexcept { return connection != nullptr; }
    /** The open connection cannot write: the file or its folder is not
        writable (every write step fails; the refusals are not reported). */
    bool isReadOnly() const noexcept { return connection != nullptr && readOnly; }

    /** Called, on the thread of the step, with the database's path each
        time a write is refused because the file has become read-only since
        it was opened for writing. */
    using WriteRefusedHandler = void (*) (const juce::String& path);
    static void setWriteRefusedHandler (WriteRefusedHandler handler) noexcept;
    void reportWriteRefused();

    /** Same path: nothing (true). Else closes an open connection (false when
        that fails), stores the path and reopens when it had been open. */
    bool setPath (const juce::String& newPath);
    const juce::String& getPath() const noexcept { return path; }
    /** True when a non-empty file stood at the path when it was last set. */
    bool fileExisted() const noexcept { return existed; }

    sqlite3* getConnection() const noexcept { return connection; }

    /** Compiles the statement's text and attaches the handle (finalizing any
        previous one); false leaves the statement as it was. */
    bool prepare (Statement& statement);
    /** Prepares, steps once (a query stops after its first row), finalizes. */
    bool execute (const juce::String& sql);
    /** "VACUUM;", holding the connection lock. */
    bool vacuum();
    /** "BEGIN EXCLUSIVE;" or "BEGIN;". The calling thread holds the
        connection lock from a successful begin until its commit or
        rollback, so no other thread's statements land in the transaction.
        Inside a transaction of the same thread the bracket nests (a
        savepoint): its commit keeps its writes for the outer one's commit,
        its rollback takes back only its own. */
    bool beginTransaction (bool exclusive);
    /** "COMMIT;"; when it fails, "ROLLBACK;" follows so that no transaction
        stays open to swallow later writes. Releases the bracket's lock. A
        nested bracket is released into the outer one. */
    bool commit();
    /** "ROLLBACK;", releasing the bracket's lock. */
    bool rollback();
    /** The calling thread's brackets open now (0 outside any). */
    int getBracketDepth() const noexcept;
    /** False when a transaction was begun but SQLite has rolled it back on
        its own (a full disk, an I/O error): what was written in it is gone. */
    bool isTransactionAlive() const;

    /** The writes refused by the disk or the file (SQLITE_FULL,
        SQLITE_IOERR, SQLITE_READONLY) since the database was made: a caller
        compares the count before and after its writes. */
    int getNumWriteFailures() const noexcept { return writeFailures.load(); }
    /** SQLite's extended result code of the last such refusal; 0 before any. */
    int getLastWriteFailure() const noexcept { return lastWriteFailure.load(); }
    /** Counts a refusal (a step that failed with one of those codes). */
    void noteWriteFailure (int resultCode) noexcept;
    /** The user's words for the refusal: "The disk is full", "The collection
        file cannot be written", "The disk could not be written"; empty for
        another code. */
    static juce::String describeWriteFailure (int resultCode);
    /** The codes counted as refused writes. */
    static bool isWriteFailure (int resultCode) noexcept;

    /** The lock of the connection's brackets: threads sharing the connection
        take it around each of their batches of statements. Reentrant. */
    std::unique_lock<std::recursive_mutex> lockConnection() { return std::unique_lock<std::recursive_mutex> (connectionLock); }

    /** SQLite's last error message on this connection (for developers). */
    juce::String getLastError() const;

    /** How long a step keeps retrying a busy or locked statement (10 ms
        apart) before it gives up with false; beyond SQLite's own busy wait. */
    void setRetryLimitMs (int milliseconds) noexcept { retryLimitMs = milliseconds; }
    int getRetryLimitMs() const noexcept { return retryLimitMs; }

    /** How long a step sleeps between two tries. */
    static constexpr int retryPauseMs = 10;

protected:
    virtual void onOpened() {}
    virtual void onClosing() {}

private:
    void updateExisted();
    bool isReadableDatabase();
    bool closeConnection();
    void endBracket();

    std::recursive_mutex connectionLock;
    std::atomic<std::thread::id> bracketOwner {};
    std::atomic<int> bracketDepth { 0 };
    std::atomic<int> writeFailures { 0 };
    std::atomic<int> lastWriteFailure { 0 };

    juce::String path;
    sqlite3* connection = nullptr;
    bool existed = false;
    bool readOnly = false;
    int retryLimitMs = 5000;

    JUCE_DECLARE_NON_COPYABLE (Database)
};

/** While one exists on a thread, Statement::columnText on that thread gives
    equal texts one shared storage: a table read whole (a collection's
    tracks) holds each distinct text once, and whoever reads its values finds
    equal texts by their storage. No text is made and dropped again for
    that. */
class SharedTexts
{
public:
    SharedTexts();
    ~SharedTexts();

    /** The text of the UTF-8 bytes, made when these bytes come first. */
    juce::String get (const char* bytes, int size);

    /** The one of the calling thread; null when none. */
    static SharedTexts* current() noexcept;

private:
    struct Entry
    {
        juce::String text;
        uint64_t hash;
    };
    std::vector<Entry> entries;
    std::vector<uint32_t> slots; // entry + 1, 0 when free
    SharedTexts* previous;

    JUCE_DECLARE_NON_COPYABLE (SharedTexts)
};

/** One SQL statement on a database. Binds and column reads share one running
    index: after a reset the first bind is parameter 1; after a step the first
    read is column 1 (column 0, the row id, is read with firstColumnInt). One
    thread at a time. */
class Statement
{
public:
    Statement (Database& database, const juce::String& sql = {});
    ~Statement();

    /** Finalizes, then stores the new (unprepared) text; false keeps the old. */
    bool setSql (const juce::String& sql);
    const juce::String& getSql() const noexcept { return sql; }
    bool isPrepared() const noexcept { return handle != nullptr; }

    /** sqlite3_reset (bindings stay) and index 1. */
    void reset();
    /** Steps; retries busy (and locked, before any row was delivered) every
        10 ms up to the database's retry limit. True on a row or on done;
        false on any error, and then there is no row (hasRow is false) and
        failed() tells it apart from the end of the rows. */
    bool step();
    bool hasRow() const noexcept { return rowPresent; }
    /** The last step ended in an error (corrupt page, I/O, read-only file,
        busy past the limit...), not in a row or the end. */
    bool failed() const noexcept;
    /** SQLite's extended result code of the last step; 0 before any. */
    int getLastResult() const noexcept { return lastResult; }

    bool bindNull();
    bool bindInt (int32_t value);
    bool bindInt64 (int64_t value);
    bool bindDouble (double value);
    /** An empty text binds NULL; the text is copied. */
    bool bindText (const juce::String& text);
    /** Null bytes or a size of 0 or less bind NULL; the bytes are copied. */
    bool bindBlob (const void* bytes, int size);
    /** Moves on without binding or reading. */
    void skip() noexcept { ++index; }

    int32_t columnInt();
    int64_t columnInt64();
    double columnDouble();
    /** NaN where the column holds no real and reads as 0 (NULL, 0, text). */
    double columnDoubleOrNaN();
    juce::String columnText();
    /** The bytes stay valid until the next step, reset or finalize. */
    const void* columnBlob (int& size);
    /** Column 0 of the current row, 0 without one; the index stays. */
    int32_t firstColumnInt() const;
    /** Column 0 of the current row as text, empty without row. */
    juce::String firstColumnText() const;
    /** Column 0 of the current row as 64 bits, 0 without row. */
    int64_t firstColumnInt64() const;
    /** The storage class of the column at the index (SQLITE_INTEGER ...),
        without moving the index. */
    int peekColumnType() const;

    /** False when SQLite reports an error while finalizing (the handle is
        cleared anyway). */
    bool finalize();

    juce::File getDatabasePath() const;
    Database& getDatabase() const noexcept { return database; }

private:
    friend class Database;
    void attach (sqlite3_stmt* newHandle);

    Database& database;
    juce::String sql;
    sqlite3_stmt* handle = nullptr;
    bool rowPresent = false;
    bool deliveredRows = false;
    int index = 1;
    int lastResult = 0;

    JUCE_DECLARE_NON_COPYABLE (Statement)
};
}
