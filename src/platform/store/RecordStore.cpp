/*
 * Keeps records as rows of SQLite tables, turning JSON values into bound parameters on the way in
 * and typed columns back into JSON on the way out. Opening checks the model's names, opens the
 * file, then creates tables and adds columns, so later calls can build their SQL from names found
 * in the model. A read or write first looks up its entity, checks attribute names and values
 * against it, and only then prepares a statement. All calls share one connection, and replacing an
 * entity's rows is the one operation that opens a transaction of its own. Failures come back as
 * results carrying SQLite's message.
 */
#include "platform/store/RecordStore.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <sqlite3.h>
#include <system_error>

namespace fs = std::filesystem;

namespace store {

namespace {

// ASCII only, and a digit may not come first: "a1" passes, "1a" and the empty string do not. An
// accepted name cannot contain a quotation mark, which is why quoted() needs no escaping.
bool isIdentifier(const std::string& name) {
    if (name.empty()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!(letter || (i > 0 && digit))) return false;
    }
    return true;
}

// Names are checked identifiers of the model, quoted besides; values are always bound.
std::string quoted(const std::string& identifier) { return "\"" + identifier + "\""; }

// Booleans share INTEGER columns with whole numbers, so the file alone cannot tell them apart;
// fetch needs the attribute's kind to do it.
const char* columnType(AttributeKind kind) { return kind == AttributeKind::String ? "TEXT" : "INTEGER"; }

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    // The connection is borrowed, not owned. A failed prepare does not throw: callers ask ok()
    // before they bind or step.
    Statement(sqlite3* db, const std::string& sql) : db_(db) {
        rc_ = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
    }
    // Runs on every early return of the callers. Finalizing a null statement does nothing, so a
    // failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Both parts are needed: SQL that holds no statement prepares with SQLITE_OK and leaves the
    // pointer null.
    bool ok() const { return rc_ == SQLITE_OK && stmt_; }
    sqlite3_stmt* get() const { return stmt_; }
    std::string error() const { return sqlite3_errmsg(db_); }

    // Parameters are numbered from 1. A value that is not null, text or boolean is read as a
    // 64-bit whole number.
    int bind(int index, const Json& value) {
        if (value.is_null()) return sqlite3_bind_null(stmt_, index);
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            // SQLITE_TRANSIENT makes SQLite take its own copy, so the JSON value may be gone
            // before the step; open() binds a temporary this way.
            return sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
        if (value.is_boolean()) return sqlite3_bind_int64(stmt_, index, value.get<bool>() ? 1 : 0);
        return sqlite3_bind_int64(stmt_, index, value.get<int64_t>());
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// SQLite keeps only the message of the latest failed call on a connection, so build the error
// before using the connection again. In a return statement this happens before the local Statement
// is finalized.
core::Error sqlError(sqlite3* db, const std::string& what) {
    return core::fail(what + ": " + sqlite3_errmsg(db));
}

// A value fit for the attribute: texts for string attributes, whole numbers or booleans for
// the others, null for any of them.
core::Result<Json> valueFor(const Attribute& attribute, const Json& value) {
    if (value.is_null()) return Json();
    switch (attribute.kind) {
        case AttributeKind::String:
            if (value.is_string()) return value;
            break;
        case AttributeKind::Integer:
            // Only numbers stored as integers pass: 2 is accepted, 2.0 is refused.
            if (value.is_number_integer()) return value;
            if (value.is_boolean()) return Json(value.get<bool>() ? 1 : 0);
            break;
        case AttributeKind::Boolean:
            if (value.is_boolean()) return value;
            // Any number but 0 becomes true, so 5 is stored as 1.
            if (value.is_number_integer()) return Json(value.get<int64_t>() != 0);
            break;
    }
    return core::fail("attribute " + attribute.name + " cannot hold " + std::string(value.type_name()));
}

bool isScalar(const Json& value) { return value.is_null() || value.is_string() || value.is_boolean() || value.is_number(); }

// IS is used because "= NULL" holds for no row, while IS also compares ordinary values as equality
// does. The mark comes last in the statement: parameter 1 for fetch and remove, 2 for update,
// where the new value comes first.
std::string whereClause(const std::optional<Match>& match) {
    return match ? " WHERE " + quoted(match->attribute) + " IS ?" : std::string();
}

// The attribute name becomes part of the SQL text, so it has to be one of the entity's own. No
// match at all is valid and selects every row.
core::Result<void> checkMatch(const Entity& entity, const std::optional<Match>& match) {
    if (!match) return {};
    if (!entity.attribute(match->attribute)) return core::fail("entity " + entity.name + " has no attribute " + match->attribute);
    if (!isScalar(match->value)) return core::fail("a match compares with a text, a number or null");
    return {};
}

}  // namespace

// The pointer leads into the attributes vector and holds only while that vector is unchanged.
const Attribute* Entity::attribute(const std::string& attributeName) const {
    for (const auto& a : attributes) {
        if (a.name == attributeName) return &a;
    }
    return nullptr;
}

RecordStore::RecordStore(sqlite3* db, fs::path path, Model model)
    : db_(db), path_(std::move(path)), model_(std::move(model)) {}

RecordStore::~RecordStore() { sqlite3_close_v2(db_); }

core::Result<RecordStorePtr> RecordStore::open(const fs::path& path, Model model) {
    // Names are checked before the file is touched, so a bad model creates nothing on disk.
    for (const Entity& entity : model) {
        if (!isIdentifier(entity.name)) return core::fail("bad entity name " + entity.name);
        for (const Attribute& a : entity.attributes) {
            if (!isIdentifier(a.name)) return core::fail("bad attribute name " + a.name);
        }
    }
    std::error_code ec;
    // Has to be asked before opening, since opening creates the file.
    bool existed = fs::exists(path, ec);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails; it holds the message and
        // still has to be closed. It is null when there was no memory for one.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        return core::fail("cannot open " + path.string() + ": " + message);
    }
    // Waits up to 2000 ms for another connection's lock before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    // The store owns the connection from here on, so each later return closes it. The model has
    // been moved, which is why the loop below reads store->model_.
    std::shared_ptr<RecordStore> store(new RecordStore(db, path, std::move(model)));
    // Only a file made just now is narrowed to its owner; one that was there keeps its
    // permissions. A failure here does not stop the opening.
    if (!existed) fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);

    // Tables and missing columns; on a file that is not a database the first statement fails,
    // and nothing has been written to it.
    for (const Entity& entity : store->model_) {
        // An entity Item with a String title and a Boolean read gives CREATE TABLE IF NOT EXISTS
        // "Item" ("title" TEXT, "read" INTEGER).
        std::string create = "CREATE TABLE IF NOT EXISTS " + quoted(entity.name) + " (";
        for (size_t i = 0; i < entity.attributes.size(); ++i) {
            if (i) create += ", ";
            create += quoted(entity.attributes[i].name) + " " + columnType(entity.attributes[i].kind);
        }
        create += ")";
        if (auto r = store->exec(create); !r) return core::fail("cannot open " + path.string() + ": " + r.error());

        // A table that already existed is left unaltered by the statement above, so its real
        // columns are read to find the ones it lacks.
        std::set<std::string> columns;
        Statement info(db, "SELECT name FROM pragma_table_info(?)");
        if (!info.ok()) return sqlError(db, "cannot read the tables of " + path.string());
        info.bind(1, Json(entity.name));
        while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
            columns.insert(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
        }
        // The loop also ends on an error, and a partial column list would make the code below add
        // columns that are there.
        if (rc != SQLITE_DONE) return sqlError(db, "cannot read the tables of " + path.string());
        for (const Attribute& a : entity.attributes) {
            // Rows already in the table read as null in an added column. Columns the model does
            // not name are left alone.
            if (columns.count(a.name)) continue;
            auto r = store->exec("ALTER TABLE " + quoted(entity.name) + " ADD COLUMN " + quoted(a.name) + " " + columnType(a.kind));
            if (!r) return core::fail("cannot open " + path.string() + ": " + r.error());
        }
    }
    return store;
}

void RecordStore::rollBack() {
    if (sqlite3_get_autocommit(db_)) return;  // nothing open any more
    if (auto undone = exec("ROLLBACK"); !undone)
        std::fprintf(stderr, "record store: roll-back failed: %s\n", undone.error().c_str());
}

// Runs one statement and takes one step; text after the first statement would not run, and a
// returned row counts as success.
core::Result<void> RecordStore::exec(const std::string& sql) {
    Statement statement(db_, sql);
    if (!statement.ok()) return sqlError(db_, "prepare");
    int rc = sqlite3_step(statement.get());
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return sqlError(db_, "step");
    return {};
}

// The pointer leads into model_ and must not outlive the store. A name found here passed the check
// in open(), so callers may put it into SQL.
core::Result<const Entity*> RecordStore::entityNamed(const std::string& name) const {
    for (const Entity& entity : model_) {
        if (entity.name == name) return &entity;
    }
    return core::fail("no entity " + name);
}

// Begins and commits nothing itself, because replaceAll calls it inside its own transaction.
// Attributes the record omits are left out of the statement and become null.
core::Result<void> RecordStore::insertRow(const Entity& entity, const Record& record) {
    if (!record.is_object()) return core::fail("a record is an object");
    std::vector<std::pair<const Attribute*, Json>> values;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const Attribute* attribute = entity.attribute(it.key());
        if (!attribute) return core::fail("entity " + entity.name + " has no attribute " + it.key());
        auto value = valueFor(*attribute, it.value());
        if (!value) return core::fail(value.error());
        values.emplace_back(attribute, std::move(value.value()));
    }
    std::string sql;
    // An empty record cannot be written with empty column and value lists in SQLite; this form
    // adds a row of nulls.
    if (values.empty()) {
        sql = "INSERT INTO " + quoted(entity.name) + " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (size_t i = 0; i < values.size(); ++i) {
            names += (i ? ", " : "") + quoted(values[i].first->name);
            marks += i ? ", ?" : "?";
        }
        sql = "INSERT INTO " + quoted(entity.name) + " (" + names + ") VALUES (" + marks + ")";
    }
    Statement statement(db_, sql);
    if (!statement.ok()) return sqlError(db_, "insert");
    for (size_t i = 0; i < values.size(); ++i) statement.bind(static_cast<int>(i + 1), values[i].second);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) return sqlError(db_, "insert");
    return {};
}

core::Result<void> RecordStore::insert(const std::string& entityName, const Record& record) {
    auto entity = entityNamed(entityName);
    if (!entity) return core::fail(entity.error());
    return insertRow(*entity.value(), record);
}

core::Result<void> RecordStore::replaceAll(const std::string& entityName, const Record& record) {
    auto entity = entityNamed(entityName);
    if (!entity) return core::fail(entity.error());
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens before any row
    // is deleted.
    if (auto r = exec("BEGIN IMMEDIATE"); !r) return r;
    auto done = exec("DELETE FROM " + quoted(entityName));
    // A record that insertRow refuses, say for an unknown attribute, also ends in the roll-back
    // below, which brings the deleted rows back.
    if (done) done = insertRow(*entity.value(), record);
    if (!done) {
        rollBack();
        return done;
    }
    // A commit refused as busy leaves the transaction open; without the roll-back the next BEGIN
    // would fail.
    if (auto r = exec("COMMIT"); !r) {
        rollBack();
        return r;
    }
    return {};
}

core::Result<std::vector<Record>> RecordStore::fetch(const std::string& entityName, const std::optional<Match>& match) {
    auto found = entityNamed(entityName);
    if (!found) return core::fail(found.error());
    const Entity& entity = *found.value();
    CORE_TRY(checkMatch(entity, match));
    if (entity.attributes.empty()) return core::fail("entity " + entityName + " has no attributes");

    std::string names;
    // Columns are selected in the model's order, so column i of a row belongs to attribute i.
    for (size_t i = 0; i < entity.attributes.size(); ++i) names += (i ? ", " : "") + quoted(entity.attributes[i].name);
    Statement statement(db_, "SELECT " + names + " FROM " + quoted(entityName) + whereClause(match) + " ORDER BY rowid");
    if (!statement.ok()) return sqlError(db_, "fetch");
    if (match) statement.bind(1, match->value);

    std::vector<Record> rows;
    int rc;
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
        Record row = Json::object();
        for (size_t i = 0; i < entity.attributes.size(); ++i) {
            const Attribute& a = entity.attributes[i];
            int column = static_cast<int>(i);
            // Decides by the type of the stored value, since a SQLite column can hold other types
            // than the one it was declared with.
            switch (sqlite3_column_type(statement.get(), column)) {
                case SQLITE_NULL: row[a.name] = nullptr; break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT: {
                    int64_t n = sqlite3_column_int64(statement.get(), column);
                    if (a.kind == AttributeKind::Boolean) row[a.name] = n != 0;
                    else if (a.kind == AttributeKind::Integer) row[a.name] = n;
                    else row[a.name] = std::to_string(n);
                    break;
                }
                default: {
                    // The text is asked for before its byte count, because the count has to be
                    // that of the text form. The count also keeps any zero bytes inside the value.
                    const unsigned char* text = sqlite3_column_text(statement.get(), column);
                    std::string value(text ? reinterpret_cast<const char*>(text) : "",
                                      static_cast<size_t>(sqlite3_column_bytes(statement.get(), column)));
                    if (a.kind == AttributeKind::String) row[a.name] = std::move(value);
                    else row[a.name] = sqlite3_column_int64(statement.get(), column);
                    break;
                }
            }
        }
        rows.push_back(std::move(row));
    }
    // An error midway discards the rows read so far, so a caller never takes a partial list for
    // the whole.
    if (rc != SQLITE_DONE) return sqlError(db_, "fetch");
    return rows;
}

core::Result<int64_t> RecordStore::update(const std::string& entityName, const std::optional<Match>& match,
                                          const std::string& attributeName, const Json& value) {
    auto found = entityNamed(entityName);
    if (!found) return core::fail(found.error());
    const Entity& entity = *found.value();
    const Attribute* attribute = entity.attribute(attributeName);
    if (!attribute) return core::fail("entity " + entityName + " has no attribute " + attributeName);
    CORE_TRY(checkMatch(entity, match));
    auto fitted = valueFor(*attribute, value);
    if (!fitted) return core::fail(fitted.error());

    Statement statement(db_, "UPDATE " + quoted(entityName) + " SET " + quoted(attributeName) + " = ?" + whereClause(match));
    if (!statement.ok()) return sqlError(db_, "update");
    statement.bind(1, fitted.value());
    if (match) statement.bind(2, match->value);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) return sqlError(db_, "update");
    // Counts the rows the WHERE clause selected, including those that already held this value. It
    // has to be read before another statement changes rows on this connection.
    return static_cast<int64_t>(sqlite3_changes(db_));
}

// Matching no row is a success with 0, not an error.
core::Result<int64_t> RecordStore::remove(const std::string& entityName, const std::optional<Match>& match) {
    auto found = entityNamed(entityName);
    if (!found) return core::fail(found.error());
    CORE_TRY(checkMatch(*found.value(), match));
    Statement statement(db_, "DELETE FROM " + quoted(entityName) + whereClause(match));
    if (!statement.ok()) return sqlError(db_, "delete");
    if (match) statement.bind(1, match->value);
    if (sqlite3_step(statement.get()) != SQLITE_DONE) return sqlError(db_, "delete");
    return static_cast<int64_t>(sqlite3_changes(db_));
}

}  // namespace store
