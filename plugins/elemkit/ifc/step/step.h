// The exchange structure of ISO 10303-21 in memory: a model of numbered
// instances, each an entity name and its attribute values in schema order,
// with the file's header records and the messages of the last read or write.
//
// Instances made by Create are numbered 1, 2, 3 ... in creation order; a
// read keeps the numbers the file gives. Texts are the system's Shift-JIS;
// the writer turns every character outside printable ASCII into \X2\ UCS-2
// and the reader turns \X2\, \X4\, \X\ and \S\ back (a character Shift-JIS
// lacks becomes '?', and the reader says so in the message list).
//
// A read never trusts the file: nesting, text and token lengths are bounded,
// every failure becomes a message naming the line, and a reference to an
// instance the file does not define reads as unset.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace step {

// A value's text: up to 23 bytes in place (names of the exchange are
// padded to 20, enumerations are short), longer ones on the heap. Reads as
// a std::string; written from one.
class SmallText {
 public:
  SmallText() { m_in[0] = '\0'; }
  explicit SmallText(std::string_view t) { Assign(t); }
  SmallText(const SmallText& o) { Assign(o.view()); }
  SmallText(SmallText&& o) noexcept { Take(o); }
  SmallText& operator=(const SmallText& o) {
    if (this != &o) Assign(o.view());
    return *this;
  }
  SmallText& operator=(SmallText&& o) noexcept {
    if (this != &o) {
      Release();
      Take(o);
    }
    return *this;
  }
  SmallText& operator=(const std::string& t) {
    Assign(t);
    return *this;
  }
  ~SmallText() { Release(); }

  const char* data() const { return m_heap ? m_h.p : m_in; }
  const char* c_str() const { return data(); }
  size_t size() const { return m_len; }
  bool empty() const { return m_len == 0; }
  std::string_view view() const { return std::string_view(data(), m_len); }
  operator std::string() const { return std::string(data(), m_len); }
  bool operator==(std::string_view o) const { return view() == o; }
  bool operator!=(std::string_view o) const { return view() != o; }
  bool operator==(const char* o) const { return view() == o; }
  bool operator!=(const char* o) const { return view() != o; }
  bool operator==(const std::string& o) const { return view() == o; }
  bool operator!=(const std::string& o) const { return view() != o; }

 private:
  static constexpr size_t kInPlace = 23;
  void Assign(std::string_view t);
  void Release() {
    if (m_heap) delete[] m_h.p;
    m_heap = false;
    m_len = 0;
    m_in[0] = '\0';
  }
  void Take(SmallText& o) {
    m_heap = o.m_heap;
    m_len = o.m_len;
    if (m_heap)
      m_h = o.m_h;
    else
      std::memcpy(m_in, o.m_in, m_len + 1);
    o.m_heap = false;
    o.m_len = 0;
    o.m_in[0] = '\0';
  }
  union {
    char m_in[kInPlace + 1];
    struct {
      char* p;
    } m_h;
  };
  uint32_t m_len = 0;
  bool m_heap = false;
};

struct Value {
  enum Kind : uint8_t { Unset, Derived, Integer, Real, String, Enum, Logical, Ref, List, Typed, Binary };
  Kind kind = Unset;
  union {           // by the kind: a value holds one number
    int64_t i = 0;  // Integer; Ref: the instance number; Logical: 1 true, 0 false, -1 unknown
    double r;       // Real
  };
  SmallText s;               // String (Shift-JIS), Enum literal, Typed: the type name, Binary: hex digits
  std::vector<Value> items;  // List members; Typed: its one value

  static Value None() { return Value(); }
  static Value Int(int64_t v);
  static Value Num(double v);
  static Value Text(std::string v);
  static Value Enumeration(std::string literal);
  static Value Bool(bool v);
  static Value Instance(uint32_t id);  // 0 gives an unset value
  static Value Of(std::vector<Value> members);
  static Value Reals(std::initializer_list<double> v);
  static Value Refs(const std::vector<uint32_t>& ids);
  static Value TypedValue(std::string type, Value v);

  bool IsUnset() const { return kind == Unset || kind == Derived; }
  // A number of either kind as a real; 0 otherwise (unset reals read as 0).
  double AsReal() const;
  // The instance number of a reference; 0 otherwise.
  uint32_t AsRef() const { return kind == Ref ? static_cast<uint32_t>(i) : 0; }
};

// An entity name as a model holds it: upper case, each name kept once by
// the model with the attribute names the exchange binds to it (an export
// makes some ten thousand instances of a few dozen entities).
class Name {
 public:
  Name() = default;
  const std::string& str() const;
  operator const std::string&() const { return str(); }
  bool operator==(const char* o) const { return str() == o; }
  bool operator!=(const char* o) const { return str() != o; }
  bool operator==(const std::string& o) const { return str() == o; }
  bool operator!=(const std::string& o) const { return str() != o; }
  // The attribute names of the entity; null when the exchange does not bind it.
  const std::vector<const char*>* Attributes() const;

 private:
  friend class Model;
  struct Entry {
    std::string name;
    const std::vector<const char*>* attrs;
  };
  explicit Name(const Entry* e) : m_e(e) {}
  const Entry* m_e = nullptr;
};

// An instance's values, in schema order: a range of its model's store
// (one allocation for thousands of instances, not one each).
class Values {
 public:
  size_t size() const { return m_n; }
  bool empty() const { return m_n == 0; }
  Value& operator[](size_t k) const { return m_p[k]; }
  Value* begin() const { return m_p; }
  Value* end() const { return m_p + m_n; }

 private:
  friend class Model;
  Value* m_p = nullptr;
  size_t m_n = 0;
};

struct Instance {
  uint32_t id = 0;
  int line = 0;  // where a read found it
  Name entity;   // upper case
  Values attrs;
};

struct Header {
  std::vector<std::string> description;
  std::string implementationLevel = "2;1";
  std::string name, timeStamp;
  std::vector<std::string> author, organization;
  std::string preprocessorVersion, originatingSystem, authorization;
  std::vector<std::string> schemas;
};

class Model {
 public:
  Header header;
  std::vector<std::string> messages;

  Model() = default;
  // The instances name their entities through the model's own table.
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // A new instance with the next number; the entity name is upper-cased.
  uint32_t Create(std::string_view entity, std::vector<Value> attrs);
  // The same with the model's name of the entity, looked up once; the
  // values are moved out of `attrs`, which keeps its room.
  uint32_t Create(Name entity, std::vector<Value>&& attrs);
  Name EntityName(std::string_view entity) { return Intern(entity); }
  // Room for this many instances in all, made once.
  void Reserve(size_t instances) { m_instances.reserve(instances); }
  // The instance of a number; null when there is none.
  const Instance* Find(uint32_t id) const;
  Instance* Find(uint32_t id);
  const std::vector<Instance>& Instances() const { return m_instances; }
  // The instances of an entity (upper or mixed case), in file order.
  std::vector<const Instance*> InstancesOf(const std::string& entity) const;
  // The entity name of an instance; "" when there is none.
  const std::string& EntityOf(uint32_t id) const;
  // An attribute by its schema name (inherited attributes included), for
  // the entities the exchange binds; null when the entity or the name is
  // unknown or the instance has too few values.
  const Value* Attr(uint32_t id, const char* name) const;
  const Value* Attr(const Instance& inst, const char* name) const;
  // The inverse relations the exchange reads: IfcObject.Contains (the
  // IfcRelContains whose RelatingObject is the object) and
  // IfcBuildingElement.HasOpenings (its IfcRelVoidsElement); in file order.
  const std::vector<uint32_t>& Contains(uint32_t object) const;
  const std::vector<uint32_t>& HasOpenings(uint32_t element) const;
  // True when the header names the schema (without regard to case).
  bool HasSchema(const char* schema) const;
  void Clear();
  // Messages are kept up to this many; later ones are counted in the last.
  void Message(const std::string& text);

  // For the reader: an instance with a given number (a number given twice
  // keeps the first and says so); the inverse indexes are rebuilt on need.
  Instance* Add(uint32_t id, std::string_view entity, int line);
  Instance* Add(uint32_t id, Name entity, int line);
  // The instance's values moved into the model (those of a number given
  // twice are dropped).
  void SetAttrs(Instance& inst, std::vector<Value>&& values);

 private:
  void Index() const;
  Name Intern(std::string_view entity);
  // Entity names as given (any case) to their entries; entries stay where
  // they are while the model lives.
  std::unordered_map<std::string_view, const Name::Entry*> m_names;
  std::vector<std::unique_ptr<Name::Entry>> m_entries;
  std::vector<std::unique_ptr<std::string>> m_spellings;
  // The values of all instances, in blocks that never move.
  struct Block {
    Value* values = nullptr;
    size_t used = 0, size = 0;
    explicit Block(size_t n);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
  };
  std::vector<std::unique_ptr<Block>> m_blocks;
  std::vector<Instance> m_instances;
  std::unordered_map<uint32_t, size_t> m_byId;
  uint32_t m_next = 1;
  mutable bool m_indexed = false;
  mutable std::unordered_map<uint32_t, std::vector<uint32_t>> m_contains, m_openings;
  size_t m_dropped = 0;
};

// The attribute names of an entity, inherited ones first; null when the
// exchange does not bind it.
const std::vector<const char*>* Attributes(const std::string& entity);

// ---- Writing ----
// The text of a value as ISO 10303-21 writes it.
void AppendValue(std::string& out, const Value& v);
// A real with its point: 0., 1., -250., 0.001, 1.E-05.
std::string FormatReal(double v);
// A text between quotes with '' and \\, and \X2\...\X0\ for every
// character beyond printable ASCII.
std::string EncodeString(const std::string& sjis);
// The whole file, lines ended by LF. False, with a message, when the file
// cannot be written whole.
bool WriteFile(Model& model, const std::string& linuxPath);
std::string WriteText(const Model& model);
// The same handed to `put` in pieces of some kilobytes, in order.
void WriteText(const Model& model, const std::function<void(const char*, size_t)>& put);

// ---- Reading ----
// The text of a quoted string's inside decoded to Shift-JIS; false (the
// text still filled as far as it goes) when the encoding is broken.
bool DecodeString(const std::string& inside, std::string& sjis);
// Reads the bytes into the model (cleared first): headerOnly stops after the
// header section. True when nothing was wrong; otherwise the messages say
// what and where, and the model holds what could be read.
bool ReadText(Model& model, const char* data, size_t size, bool headerOnly);
bool ReadFile(Model& model, const std::string& linuxPath, bool headerOnly);

}  // namespace step
