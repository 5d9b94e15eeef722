#pragma once
// XML streams: the one small form of XML that every settings, level,
// layout and cog file of the engine uses. An object writes and reads itself
// through the same sequence of calls on either stream; values are found by
// position, never by name.
//
// The writer puts the whole document on one line, with no indentation and
// no self-closing tags. Text and attribute values are escaped (& < > " ')
// so every file is well-formed; the reader decodes those five references.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class XMLWriter;
class XMLReader;

// An object a stream handles as a whole ("serializable" element).
class Serializable {
 public:
  virtual ~Serializable() = default;
  virtual void WriteXML(XMLWriter& writer) = 0;
  virtual void ReadXML(XMLReader& reader) = 0;
};

// A member's name and the member, for one call of a value writer or reader.
template <class T>
struct NamedValue {
  const char* name;
  T* value;
};

class Stream {
 public:
  virtual ~Stream() = default;
  virtual void Serialize(Serializable& object) = 0;
  virtual void Serialize(const NamedValue<Serializable>& object) = 0;
  virtual bool Open(const std::string& file) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual bool IsWriting() const = 0;

  // The scope stack brackets each component's values; it changes no bytes.
  void PushScope(uint32_t value) { mScopes.push_back(value); }
  void PopScope() {
    if (!mScopes.empty()) mScopes.pop_back();
  }
  size_t ScopeDepth() const { return mScopes.size(); }

 private:
  std::vector<uint32_t> mScopes;
};

class XMLWriter : public Stream {
 public:
  XMLWriter() = default;
  // Closes the file without the root end tag if Close was not called.
  ~XMLWriter() override;
  XMLWriter(const XMLWriter&) = delete;
  XMLWriter& operator=(const XMLWriter&) = delete;

  // Creates or truncates the file and writes the declaration and the root
  // start tag. A file that cannot be created leaves the writer closed, and
  // everything written to it is dropped.
  bool Open(const std::string& file) override;
  // Writes "</Stream>" and closes the file.
  void Close() override;
  bool IsOpen() const override { return mOpen; }
  bool IsWriting() const override { return true; }
  // The file could not be made or not be written in full.
  bool Failed() const { return mFailed; }

  bool BeginElement(const char* tag);
  void EndElement(const char* tag);
  // Attributes go directly after their start tag.
  void BeginAttribute(const std::string& name);
  void EndAttribute();
  void WriteAttribute(const std::string& name, const std::string& value);
  void WriteAttribute(const std::string& name, const char* value);
  void WriteAttribute(const std::string& name, uint32_t value);
  void WriteText(const std::string& text);

  // Numbers and bools in the stream's text forms.
  void WriteNumber(int32_t value);
  void WriteNumber(uint32_t value);
  void WriteNumber(float value);
  void WriteBool(bool value);

  void Serialize(Serializable& object) override;
  void Serialize(const NamedValue<Serializable>& object) override;
  void Serialize(const char* name, Serializable& object) { Serialize(NamedValue<Serializable>{name, &object}); }

  // A named value of any kind that has a WriteValue (XMLValues.h).
  template <class T>
  void Write(const char* name, const T& value);

  // The document as written so far (for tests and in-memory use).
  const std::string& Text() const { return mOut; }

 private:
  void Flush(bool withEndTag);

  std::string mFile;
  std::string mOut;
  bool mOpen = false;
  bool mFailed = false;
};

// Float text as the stream writes it: printf's %g with precision 6 and an
// exponent of at least three digits ("1e+006").
std::string FormatReal(float value);

class XMLReader : public Stream {
 public:
  XMLReader();
  ~XMLReader() override = default;
  XMLReader(const XMLReader&) = delete;
  XMLReader& operator=(const XMLReader&) = delete;

  // Opens the file (a file that cannot be opened for update is the fatal
  // open assertion) and consumes the first two tags, the declaration and the
  // root start tag.
  bool Open(const std::string& file) override;
  // The same over a document in memory; the name is used in messages.
  bool OpenBuffer(std::string document, const std::string& name);
  void Close() override;
  bool IsOpen() const override { return mOpen; }
  bool IsWriting() const override { return false; }

  // Reads the next tag; a name other than the expected one (when given) is
  // fatal. True when the element has content (not self-closing, not an end
  // tag). Reading past the end of the file is fatal.
  bool BeginElement(const char* expected);
  void EndElement(const char* expected);
  const std::string& ElementName() const { return mElementName; }
  bool IsEmptyElement() const { return mEmpty; }

  // The attribute's value in a stream to extract from (empty when absent).
  std::istringstream& GetAttribute(const std::string& name);
  bool HasAttribute(const std::string& name) const { return mAttributes.count(name) != 0; }
  // An attribute read as an unsigned number (white space may stand around
  // it); 0 when missing or unreadable. An unreadable one is reported as
  // Extract reports a text.
  uint32_t ReadAttribute(const std::string& name);

  // The element's text into the value stream; numbers and bools are taken
  // from it only through Extract.
  void ReadContent();

  // The element's text, after ReadContent, as a number or bool: the value
  // begins at the first character and only white space may follow it. A
  // minus sign before an unsigned number, a number outside its type's range
  // and a real that is not finite fail too. A failed extraction leaves the
  // value as it was and returns false; unless the text is empty or begins
  // with white space it prints the console line
  //   <file>: <name> '<text>' is not a <type>; kept <value>
  // where the name is within.name, or name alone without a within (and
  // the element's "name" attribute without a name).
  bool Extract(int32_t& value, const char* name, const char* within = nullptr);
  bool Extract(uint32_t& value, const char* name, const char* within = nullptr);
  bool Extract(float& value, const char* name, const char* within = nullptr);
  bool Extract(bool& value, const char* name, const char* within = nullptr);

  // The whole text of the element; unchanged when the element is empty.
  void ReadText(std::string& text);

  void Serialize(Serializable& object) override;
  void Serialize(const NamedValue<Serializable>& object) override;
  void Serialize(const char* name, Serializable& object) { Serialize(NamedValue<Serializable>{name, &object}); }

  template <class T>
  void Read(const char* name, T& value);

  const std::string& FileName() const { return mFileName; }

 private:
  void NextTag();
  void ParseAttributes(const std::string& body, size_t position);
  void SkipWhiteSpace();
  [[noreturn]] void FailNameMismatch(const char* kind, const char* expected);
  template <class T>
  bool ExtractText(T& value, const char* name, const char* within);
  // The console line of a failed extraction; the name is within.name when
  // within is not empty.
  void ReportKept(const std::string& within, const std::string& name, const std::string& text,
                  const char* type, const std::string& kept) const;

  bool mOpen = false;
  std::string mFileName;
  std::string mDocument;
  size_t mPosition = 0;

  std::string mElementName;
  bool mEmpty = false;
  std::map<std::string, std::string> mAttributes;
  std::istringstream mAttribute;
  std::istringstream mValue;
};

// Replaces & < > " ' by their references.
std::string EscapeXML(const std::string& text);
// Decodes the five references; anything else stays as it stands.
std::string UnescapeXML(const std::string& text);

#include "zaxel/XMLValues.h"

template <class T>
void XMLWriter::Write(const char* name, const T& value) {
  WriteValue(*this, name, value);
}

template <class T>
void XMLReader::Read(const char* name, T& value) {
  ReadValue(*this, name, value);
}
