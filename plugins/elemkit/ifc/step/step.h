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
#include <string>
#include <unordered_map>
#include <vector>

namespace step {

struct Value {
  enum Kind : uint8_t { Unset, Derived, Integer, Real, String, Enum, Logical, Ref, List, Typed, Binary };
  Kind kind = Unset;
  int64_t i = 0;             // Integer; Ref: the instance number; Logical: 1 true, 0 false, -1 unknown
  double r = 0.0;            // Real
  std::string s;             // String (Shift-JIS), Enum literal, Typed: the type name, Binary: hex digits
  std::vector<Value> items;  // List members; Typed: its one value

  static Value None() { return Value(); }
  static Value Int(int64_t v);
  static Value Num(double v);
  static Value Text(const std::string& v);
  static Value Enumeration(const std::string& literal);
  static Value Bool(bool v);
  static Value Instance(uint32_t id);  // 0 gives an unset value
  static Value Of(std::vector<Value> members);
  static Value Reals(std::initializer_list<double> v);
  static Value Refs(const std::vector<uint32_t>& ids);
  static Value TypedValue(const std::string& type, Value v);

  bool IsUnset() const { return kind == Unset || kind == Derived; }
  // A number of either kind as a real; 0 otherwise (unset reals read as 0).
  double AsReal() const;
  // The instance number of a reference; 0 otherwise.
  uint32_t AsRef() const { return kind == Ref ? static_cast<uint32_t>(i) : 0; }
};

struct Instance {
  uint32_t id = 0;
  std::string entity;  // upper case, as the file spells it
  std::vector<Value> attrs;
  int line = 0;  // where a read found it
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

  // A new instance with the next number; the entity name is upper-cased.
  uint32_t Create(const std::string& entity, std::vector<Value> attrs);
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
  Instance* Add(uint32_t id, const std::string& entity, int line);

 private:
  void Index() const;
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
