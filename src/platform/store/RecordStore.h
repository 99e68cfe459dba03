#pragma once
// The app's record store on SQLite: entities of named attributes kept as rows of one table
// each, read and written through prepared statements only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

struct sqlite3;

namespace store {

enum class AttributeKind { String, Integer, Boolean };

struct Attribute {
    std::string name;
    AttributeKind kind;
};

// An entity: its name and attributes, all optional. Names are identifiers ([A-Za-z_][A-Za-z0-9_]*).
struct Entity {
    std::string name;
    std::vector<Attribute> attributes;

    const Attribute* attribute(const std::string& attributeName) const;
};

using Model = std::vector<Entity>;

// A row as a JSON object: attribute name → text, integer or null; absent attributes are null.
using Record = Json;

// `attribute == value` (null matches rows where the attribute has no value).
struct Match {
    std::string attribute;
    Json value;
};

class RecordStore {
public:
    // Opens (or creates) the database at `path` with a table per entity; columns the file
    // lacks are added. A file that is not a usable database gives an error and is left as it is.
    static core::Result<std::shared_ptr<RecordStore>> open(const std::filesystem::path& path, Model model);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    const Model& model() const { return model_; }
    const std::filesystem::path& path() const { return path_; }

    // Inserts one row; values are converted to the attributes' kinds, unknown names refused.
    core::Result<void> insert(const std::string& entity, const Record& record);
    // Deletes every row of `entity` and inserts `record`, in one transaction.
    core::Result<void> replaceAll(const std::string& entity, const Record& record);
    // Rows in the order they were inserted.
    core::Result<std::vector<Record>> fetch(const std::string& entity, const std::optional<Match>& match = std::nullopt);
    // Sets one attribute of the matching rows; returns how many rows changed.
    core::Result<int64_t> update(const std::string& entity, const std::optional<Match>& match,
                                 const std::string& attribute, const Json& value);
    // Deletes the matching rows (every row without a match); returns how many.
    core::Result<int64_t> remove(const std::string& entity, const std::optional<Match>& match = std::nullopt);

private:
    RecordStore(sqlite3* db, std::filesystem::path path, Model model);
    core::Result<const Entity*> entityNamed(const std::string& name) const;
    core::Result<void> insertRow(const Entity& entity, const Record& record);
    core::Result<void> exec(const std::string& sql);
    // Ends a failed transaction. SQLite has ended it already after some errors, so the failure
    // of the roll-back itself is only logged: the first failure is the one the caller hears.
    void rollBack();

    sqlite3* db_;
    std::filesystem::path path_;
    Model model_;
};

using RecordStorePtr = std::shared_ptr<RecordStore>;

}  // namespace store
