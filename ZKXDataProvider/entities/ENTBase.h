#pragma once
// The root of the entity types: plain value objects that the subsystems pass
// around, held by std::shared_ptr.
//
// Threads: entities are created and used on whatever thread the caller is on.
// Their fields are not synchronised: an entity may be read from several
// threads once no thread writes it (ENTRadio's lazy label is the exception
// that is safe to read concurrently, see there). Nothing throws apart from
// allocation failure.

#include <cstdint>
#include <optional>
#include <string>

// The order of two items, as the sort operations of the entities answer it.
enum class ENTComparisonResult : int { OrderedAscending = -1, OrderedSame = 0, OrderedDescending = 1 };

class ENTBase {
public:
    virtual ~ENTBase() = default;

    // The type's own name, the first placeholder of every description.
    virtual std::string className() const { return "ENTBase"; }
    // A text for logging.
    virtual std::string description() const { return "<" + className() + ">"; }
    // Identity unless a type says otherwise. Not an operator== on purpose:
    // some types' rules are neither reflexive nor hashable.
    virtual bool isEqual(const ENTBase* other) const { return other == this; }

    // A text from UTF-8 bytes; none for a null pointer or invalid UTF-8.
    static std::optional<std::string> stringFromUTF8CString(const char* bytes);

protected:
    ENTBase() = default;
    ENTBase(const ENTBase&) = default;
    ENTBase& operator=(const ENTBase&) = default;
};
