// Records (see NrbfRecord.h for how a record lists its fields) as JSON objects, for inspecting and
// editing stored records: every field by its name, in declaration order; enumerations as their
// numbers; floats in their shortest exact decimal form.
#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/codec/CodecResult.h"
#include "platform/codec/NrbfRecord.h"

namespace engine::RecordJson {

namespace detail {

// Passed to VisitMembers by ToJson and called there with a field's name and value. Overload
// resolution picks the form: three arguments mean an enumeration, a float takes the exact
// non-template match, and the rest go through the general template.
class Writer {
public:
    explicit Writer(nlohmann::ordered_json& out) : out_(out) {}

    template <typename T>
    void operator()(std::string_view name, const T& value) {
        out_[std::string(name)] = value;
    }
    // Storing the float directly would widen it to double and print 0.1f as 0.10000000149011612.
    // Going through the text "0.1" stores the double nearest to 0.1 instead.
    void operator()(std::string_view name, float value) {
        // The shortest text that reads back as the same float, so 0.1f shows as 0.1.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        out_[std::string(name)] = std::stod(std::string(text, end));
    }
    template <nrbf::Enumeration E>
    void operator()(std::string_view name, E value, std::string_view) {
        out_[std::string(name)] = static_cast<int32_t>(value);
    }

private:
    nlohmann::ordered_json& out_;
};

// The counterpart of Writer: looks up each visited field in the object and converts it in place.
// The first failure is kept in error_ and stops later lookups, so FromJson must check error()
// before it uses the record.
class Reader {
public:
    explicit Reader(const nlohmann::ordered_json& in) : in_(in) {}

    template <typename T>
    void operator()(std::string_view name, T& value) {
        if (const nlohmann::ordered_json* field = Find(name)) Read(name, *field, value);
    }
    // Goes through the int32_t path, starting from the present value, so a missing or rejected
    // field writes the same enumeration value back.
    template <nrbf::Enumeration E>
    void operator()(std::string_view name, E& value, std::string_view) {
        int32_t raw = static_cast<int32_t>(value);
        (*this)(name, raw);
        value = static_cast<E>(raw);
    }

    size_t matched() const { return matched_; }
    const std::string& error() const { return error_; }

private:
    // Counts a name as matched as soon as it is present, before its type is checked. FromJson
    // compares that count with the size of the object to notice names that no field asked for.
    const nlohmann::ordered_json* Find(std::string_view name) {
        if (!error_.empty()) return nullptr;
        const auto found = in_.find(std::string(name));
        if (found == in_.end()) return nullptr;
        ++matched_;
        return &*found;
    }
    void Fail(std::string_view name, std::string_view expected) {
        if (error_.empty()) error_ = fmt::format("field {} must be {}", name, expected);
    }

    void Read(std::string_view name, const nlohmann::ordered_json& field, bool& value) {
        if (field.is_boolean())
            value = field.get<bool>();
        else
            Fail(name, "true or false");
    }
    // Bool is integral too, but the non-template overload above wins for it.
    template <typename Integer>
    requires std::is_integral_v<Integer>
    void Read(std::string_view name, const nlohmann::ordered_json& field, Integer& value) {
        // Unsigned numbers are compared as uint64_t, so one beyond the int64_t range cannot wrap
        // to a negative and pass. For an int32_t field, 3000000000 exceeds 2147483647 and fails;
        // 1.5 and even 1.0 are stored as floating point and fail as well.
        const bool fits =
            field.is_number_unsigned()
                ? field.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<Integer>::max())
                : field.is_number_integer() && field.get<int64_t>() >= std::numeric_limits<Integer>::min() &&
                      field.get<int64_t>() <= std::numeric_limits<Integer>::max();
        if (fits)
            value = static_cast<Integer>(field.get<int64_t>());
        else
            Fail(name, fmt::format("a whole number from {} to {}", std::numeric_limits<Integer>::min(),
                                   std::numeric_limits<Integer>::max()));
    }
    void Read(std::string_view name, const nlohmann::ordered_json& field, float& value) {
        // Whole numbers are accepted here too, so 3 reads as 3.0f.
        if (field.is_number())
            value = static_cast<float>(field.get<double>());
        else
            Fail(name, "a number");
    }
    // The given entries replace the default list rather than extend it. Each entry is read under
    // the list's own name, so an error names the field and not the position.
    template <typename Item>
    void Read(std::string_view name, const nlohmann::ordered_json& field, std::vector<Item>& list) {
        if (!field.is_array()) return Fail(name, "a list");
        list.clear();
        for (const auto& entry : field) {
            Item item{};
            Read(name, entry, item);
            if (!error_.empty()) return;
            list.push_back(item);
        }
    }

    const nlohmann::ordered_json& in_;
    size_t matched_ = 0;
    std::string error_;
};

}  // namespace detail

template <typename Record>
nlohmann::ordered_json ToJson(const Record& record) {
    // Started as an object because a default JSON value is null; a record without fields then
    // gives {}, which FromJson accepts.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    detail::Writer writer(out);
    Record::VisitMembers(record, writer);
    return out;
}

// A record from a JSON object: fields that are missing keep their defaults; a field of the wrong type
// and a name the record does not have are errors.
template <typename Record>
CodecResult<Record> FromJson(const nlohmann::ordered_json& in) {
    if (!in.is_object()) return CodecError{"a record must be a JSON object"};
    Record record;
    detail::Reader reader(in);
    Record::VisitMembers(record, reader);
    if (!reader.error().empty()) return CodecError{reader.error()};
    // Object keys are unique, so a larger size means some key was not asked for: two known names
    // and one unknown give 2 against 3. Missing fields do not upset the comparison. Only on a
    // mismatch is the record written out again, to obtain its field names and report the first
    // foreign key.
    if (reader.matched() != in.size()) {
        const nlohmann::ordered_json known = ToJson(record);
        for (const auto& [key, value] : in.items()) {
            if (!known.contains(key)) return CodecError{fmt::format("the record has no field {}", key)};
        }
    }
    return record;
}

}  // namespace engine::RecordJson
