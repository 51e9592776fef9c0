// Types shared by the XML document, its text reader and writer and the binary form: the
// exceptions, the save settings and the builder base.
#pragma once

#include "ZUT/Base/exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

class TStream;
class TZUTXMLNode;

// Misuse of a document, such as a second top-level element where only one is allowed.
class EZUTXMLDocument : public Exception {
public:
  using Exception::Exception;
};

// An error of the reader or the writer. Carries the text the message was formatted from and,
// for reader errors, where in the input it happened (1-based; 0 when not tied to a place).
class EZUTXMLException : public Exception {
public:
  explicit EZUTXMLException(std::u16string message, std::u16string resourceText = {},
                            int lineNumber = 0, int linePosition = 0)
      : Exception(std::move(message)), resourceText_(std::move(resourceText)),
        lineNumber_(lineNumber), linePosition_(linePosition) {}
  const std::u16string& ResourceText() const { return resourceText_; }
  int LineNumber() const { return lineNumber_; }
  int LinePosition() const { return linePosition_; }

private:
  std::u16string resourceText_;
  int lineNumber_;
  int linePosition_;
};

class EZUTXMLArgumentException : public EZUTXMLException {
public:
  using EZUTXMLException::EZUTXMLException;
};
class EZUTXMLArgumentNullException : public EZUTXMLException {
public:
  using EZUTXMLException::EZUTXMLException;
};
class EZUTXMLArgumentOutOfRangeException : public EZUTXMLException {
public:
  using EZUTXMLException::EZUTXMLException;
};
class EZUTXMLInvalidSurrogatePairException : public EZUTXMLArgumentException {
public:
  using EZUTXMLArgumentException::EZUTXMLArgumentException;
};

// Which builder SaveToStream uses: the value indexes the builder table.
enum TZUTXMLFormat : uint8_t { xfBinary = 0, xfText = 1 };

// Four one-byte fields, as stored by callers that keep settings as a record.
struct TZUTXMLSaveSettings {
  uint8_t Reserved = 0; // not used by the builders
  bool NewLineOnAttributes = false;
  bool Indent = false;
  uint8_t Format = xfText;
};
static_assert(sizeof(TZUTXMLSaveSettings) == 4);

// What a save wrote in a form that does not load back as the tree it was given: the first
// few cases described for messages, and how many there were in all.
struct TZUTXMLSaveLosses {
  static constexpr size_t MaxExamples = 5;

  size_t Count = 0;
  std::vector<std::u16string> Examples;

  bool Empty() const { return Count == 0; }
  void Note(std::u16string what) {
    if (Count++ < MaxExamples)
      Examples.push_back(std::move(what));
  }
};

// Writes a node tree to a stream in one form. The stream is not owned.
class TZUTXMLBuilder {
public:
  TZUTXMLBuilder(TStream& stream, const TZUTXMLSaveSettings& settings)
      : stream_(stream), settings_(settings) {}
  virtual ~TZUTXMLBuilder() = default;
  TZUTXMLBuilder(const TZUTXMLBuilder&) = delete;
  TZUTXMLBuilder& operator=(const TZUTXMLBuilder&) = delete;

  // Writes the children of `node` (for a document: its top-level elements).
  virtual void Build(const TZUTXMLNode& node) = 0;
  // What the last Build could not write faithfully; it wrote a stand-in and went on.
  const TZUTXMLSaveLosses& Losses() const { return losses_; }

protected:
  TStream& stream_;
  TZUTXMLSaveSettings settings_;
  TZUTXMLSaveLosses losses_;
};
