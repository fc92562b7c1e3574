/*
 * Turns a JSON button table into rows of input bindings, with one column per controller family.
 * Text and file input differ only in how the JSON is obtained; both then share one walk over the
 * "buttons" list, which fills a fresh row column by column. The column reader returns a problem as
 * a sentence fragment, and the walk adds the family and row name. The first problem ends the walk,
 * so the caller gets either the complete table or an error.
 */
#include "core/InputButtonMapFile.h"

#include <fmt/format.h>

#include "platform/codec/Json.h"
#include "platform/input/KeyCode.h"

using engine::CodecError;
using engine::CodecResult;
using json = nlohmann::json;

namespace {

// Points into a row owned by the caller, so it must not be used after that row is moved or
// destroyed.
struct ColumnRefs {
    InputManager::InputType* type;
    std::vector<int>* keys;
    std::vector<std::string>* axes;
};

// The families' columns of a row, under the names the file uses.
std::vector<std::pair<const char*, ColumnRefs>> ColumnsOf(InputManager::ButtonMapping& row) {
    // Each family listed here is mandatory in every row of the table, and the order decides which
    // missing or bad column is reported first.
    return {{"Keyboard", {&row.KeyboardInputType, &row.KeyboardKeyName, &row.KeyboardAxisName}},
            {"Xbox", {&row.XboxInputType, &row.XboxKeyName, &row.XboxAxisName}},
            {"Sony", {&row.SonyInputType, &row.SonyKeyName, &row.SonyAxisName}},
            {"Sony_DS3", {&row.Sony_DS3InputType, &row.Sony_DS3KeyName, &row.Sony_DS3AxisName}},
            {"Amazon", {&row.AmazonInputType, &row.AmazonKeyName, &row.AmazonAxisName}},
            {"Default", {&row.DefaultInputType, &row.DefaultKeyName, &row.DefaultAxisName}}};
}

// An error message, or empty when the column was read.
std::string ReadColumn(const json& column, ColumnRefs refs) {
    if (!column.is_object()) return "is not an object";
    const auto type = column.find("type");
    if (type == column.end() || !type->is_string()) return "has no \"type\"";
    if (*type == "Key") {
        *refs.type = InputManager::InputType::Key;
    } else if (*type == "Axis") {
        *refs.type = InputManager::InputType::Axis;
    } else {
        return fmt::format("has the unknown type \"{}\" (Key or Axis)", type->get<std::string>());
    }
    // Each list is optional; an empty column reads 0.
    const auto names = [&](const char* list, std::vector<std::string>& out) -> std::string {
        const auto entries = column.find(list);
        if (entries == column.end()) return {};
        if (!entries->is_array()) return fmt::format("\"{}\" is not a list", list);
        for (const json& entry : *entries) {
            if (!entry.is_string()) return fmt::format("\"{}\" holds something that is not a name", list);
            out.push_back(entry.get<std::string>());
        }
        return {};
    };
    // Key names are collected first because they still have to become key codes; axis names go
    // straight into the row.
    std::vector<std::string> keys;
    if (std::string problem = names("keys", keys); !problem.empty()) return problem;
    if (std::string problem = names("axes", *refs.axes); !problem.empty()) return problem;
    for (const std::string& key : keys) {
        const int code = engine::KeyCode::FromName(key);
        if (code == engine::KeyCode::None) return fmt::format("names the unknown key \"{}\"", key);
        refs.keys->push_back(code);
    }
    return {};
}

CodecResult<InputButtonMapFile::Rows> FromDocument(const json& document) {
    // A root that is not an object also ends up here, since find then returns end().
    const auto buttons = document.find("buttons");
    if (buttons == document.end() || !buttons->is_array()) {
        return CodecError{"ButtonMap: the table has no \"buttons\" list"};
    }
    InputButtonMapFile::Rows rows;
    for (size_t i = 0; i < buttons->size(); ++i) {
        const json& entry = (*buttons)[i];
        const auto name = entry.is_object() ? entry.find("name") : entry.end();
        if (!entry.is_object() || name == entry.end() || !name->is_string()) {
            return CodecError{fmt::format("ButtonMap: row {} has no \"name\"", i)};
        }
        InputManager::ButtonMapping row;
        row.RefName = name->get<std::string>();
        for (auto& [family, refs] : ColumnsOf(row)) {
            const auto column = entry.find(family);
            if (column == entry.end()) {
                return CodecError{fmt::format("ButtonMap: row \"{}\" has no {} column", row.RefName, family)};
            }
            const std::string problem = ReadColumn(*column, refs);
            if (!problem.empty()) {
                // An unknown key "Foo" under Xbox in row "Jump" reads: ButtonMap: the Xbox column
                // of row "Jump" names the unknown key "Foo".
                return CodecError{
                    fmt::format("ButtonMap: the {} column of row \"{}\" {}", family, row.RefName, problem)};
            }
        }
        // Rows keep the file's order and repeated names are not merged; an empty "buttons" list
        // gives an empty result, not an error.
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

CodecResult<InputButtonMapFile::Rows> InputButtonMapFile::Parse(std::string_view text) {
    auto document = engine::Json::Parse(text);
    if (!document) return CodecError{"ButtonMap: " + document.error()};
    return FromDocument(*document);
}

// A failure from ReadFile gets the same prefix as one from Parse, so callers can treat both alike.
CodecResult<InputButtonMapFile::Rows> InputButtonMapFile::Load(const std::string& path) {
    auto document = engine::Json::ReadFile(path);
    if (!document) return CodecError{"ButtonMap: " + document.error()};
    return FromDocument(*document);
}
