// Reads the effect text format into an EffectSource.

#include <cctype>
#include <cstdlib>
#include <set>

#include "platform/d3dx9/EffectSource.h"

namespace d3dx9 {
namespace {

// Scans effect text once from front to back and sorts it into declarations. ParseEffect runs a
// Parser, whose Parse loop reads a keyword and hands over to the method for that construct. Shader
// code is cut out as raw text and not examined. The methods share a position, a line count and two
// flags: mFailed makes the result false while reading goes on, and mAbort marks a lost position,
// where the loop must stop.
const std::set<std::string> kUniformTypes = {"float", "vec2", "vec3",      "vec4",       "mat4",
                                             "int",   "bool", "sampler2D", "samplerCube"};
constexpr int kMaxArraySize = 256;

// Keeps references to the text and the file name, so both must outlive it.
class Parser {
 public:
  Parser(const std::string& text, const std::string& file) : mText(text), mFile(file) {}

  bool Parse(EffectSource* effect) {
    while (SkipSpace()) {
      // Taken after SkipSpace and before Word, so an error names the line where the declaration
      // starts.
      int line = mLine;
      std::string word = Word();
      if (word == "shared" || word == "uniform") {
        ParseUniform(effect, word == "shared", line);
      } else if (word == "sampler") {
        ParseSampler(effect, line);
      } else if (word == "common") {
        if (!effect->common.empty()) Error(line, "a second common block");
        Block(&effect->common, &effect->commonLine);
      } else if (word == "vertex" || word == "fragment") {
        ShaderBlock shader;
        shader.vertex = word == "vertex";
        shader.name = Word();
        if (shader.name.empty()) Error(line, "a " + word + " block needs a name");
        Block(&shader.code, &shader.line);
        effect->shaders.push_back(std::move(shader));
      } else if (word == "technique") {
        ParseTechnique(effect, line);
      } else {
        // An empty word means that a character such as ';' or '}' stands where a keyword should.
        // There is no known point to resume from, so parsing ends here.
        Error(line, word.empty() ? std::string("unexpected '") + Peek() + "'"
                                 : "unexpected '" + word + "'");
        return false;
      }
      if (mFailed && mAbort) return false;
    }
    if (effect->techniques.empty()) Error(mLine, "no technique");
    return !mFailed;
  }

  const std::string& Errors() const { return mErrors; }

 private:
  void Error(int line, const std::string& message) {
    mErrors += mFile + "(" + std::to_string(line) + "): error: " + message + "\n";
    mFailed = true;
  }

  char Peek() const { return mPos < mText.size() ? mText[mPos] : '\0'; }

  // Every step goes through here, which keeps mLine right. The position may pass the end of the
  // text, so readers compare it with the size before they index.
  void Advance() {
    if (mPos < mText.size() && mText[mPos] == '\n') ++mLine;
    ++mPos;
  }

  // Skips blanks and comments; false at the end of the text.
  bool SkipSpace() {
    while (mPos < mText.size()) {
      char c = mText[mPos];
      if (std::isspace(static_cast<unsigned char>(c))) {
        Advance();
      } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '/') {
        while (mPos < mText.size() && mText[mPos] != '\n') Advance();
      } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '*') {
        Advance();
        Advance();
        while (mPos < mText.size() && !(mText[mPos] == '*' && mPos + 1 < mText.size() &&
                                        mText[mPos + 1] == '/')) {
          Advance();
        }
        Advance();
        Advance();
      } else {
        return true;
      }
    }
    return false;
  }

  // Gives an empty string, and leaves the character unread, when the next one is not a letter,
  // digit or underscore.
  std::string Word() {
    SkipSpace();
    std::string word;
    while (mPos < mText.size() &&
           (std::isalnum(static_cast<unsigned char>(mText[mPos])) || mText[mPos] == '_')) {
      word += mText[mPos];
      Advance();
    }
    return word;
  }

  // On a mismatch the character stays unread and mAbort is set, because the caller cannot tell
  // where the construct ends.
  bool Expect(char c) {
    SkipSpace();
    if (Peek() != c) {
      Error(mLine, std::string("expected '") + c + "'" +
                       (Peek() ? std::string(", found '") + Peek() + "'" : " at the end"));
      mAbort = true;
      return false;
    }
    Advance();
    return true;
  }

  // Text up to the character, which is consumed.
  std::string Until(char end) {
    std::string text;
    while (mPos < mText.size() && mText[mPos] != end) {
      text += mText[mPos];
      Advance();
    }
    if (mPos >= mText.size()) {
      Error(mLine, std::string("missing '") + end + "'");
      mAbort = true;
    }
    Advance();
    return text;
  }

  // The raw text between balanced braces (comments may hold braces).
  void Block(std::string* code, int* firstLine) {
    if (!Expect('{')) return;
    *firstLine = mLine;
    int depth = 1;
    // The code is later copied from here in one piece, so it keeps its comments and line breaks,
    // and lines counted from *firstLine match the file.
    size_t start = mPos;
    while (mPos < mText.size()) {
      char c = mText[mPos];
      if (c == '/' && mPos + 1 < mText.size() && (mText[mPos + 1] == '/' || mText[mPos + 1] == '*')) {
        SkipSpace();
        continue;
      }
      // For '{ if (a) { b; } }' the depth goes 1, 2, 1, 0. The break leaves the position on the
      // last brace, which stays out of the code.
      if (c == '{') ++depth;
      if (c == '}' && --depth == 0) break;
      Advance();
    }
    if (depth != 0) {
      Error(*firstLine, "the block has no closing '}'");
      mAbort = true;
      return;
    }
    *code = mText.substr(start, mPos - start);
    Advance();
  }

  void ParseUniform(EffectSource* effect, bool shared, int line) {
    // Word is called only after 'shared'; a plain 'uniform' has already been read by Parse.
    if (shared && Word() != "uniform") {
      Error(line, "'shared' must be followed by 'uniform'");
      Until(';');
      return;
    }
    UniformDeclaration uniform;
    uniform.shared = shared;
    uniform.line = line;
    uniform.type = Word();
    uniform.name = Word();
    // The declaration is consumed up to its ';' before it is checked, so the returns below leave
    // the position behind it and later errors can still be found.
    std::string rest = Until(';');
    if (!kUniformTypes.count(uniform.type)) {
      Error(line, "unknown uniform type '" + uniform.type + "'");
      return;
    }
    if (uniform.name.empty()) {
      Error(line, "the uniform has no name");
      return;
    }
    size_t bracket = rest.find('[');
    if (bracket != std::string::npos) {
      // atoi gives 0 for text that is not a number, and the range test then rejects it: '[16]'
      // gives 16, while '[N]' and '[300]' are errors.
      uniform.arraySize = std::atoi(rest.c_str() + bracket + 1);
      if (uniform.arraySize <= 0 || uniform.arraySize > kMaxArraySize) {
        Error(line, "bad array size of '" + uniform.name + "'");
        return;
      }
    }
    size_t equals = rest.find('=');
    if (equals != std::string::npos) {
      const char* p = rest.c_str() + equals + 1;
      // Collects numbers and passes over punctuation: '= vec4(1, -2.5, true, 0)' gives 1, -2.5, 1,
      // 0. The count is not compared with the type here.
      while (*p) {
        if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '.' || *p == '+') {
          char* end = nullptr;
          float value = std::strtof(p, &end);
          if (end != p) {
            uniform.initial.push_back(value);
            p = end;
            continue;
          }
        }
        // Skip a word (a type such as vec4, or "true"/"false").
        if (std::isalpha(static_cast<unsigned char>(*p))) {
          // The word is skipped whole, so the 4 of vec4 is not taken for a value.
          const char* start = p;
          while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
          std::string word(start, p);
          if (word == "true") uniform.initial.push_back(1.0f);
          if (word == "false") uniform.initial.push_back(0.0f);
          continue;
        }
        ++p;
      }
    }
    for (const UniformDeclaration& other : effect->uniforms) {
      if (other.name == uniform.name) {
        Error(line, "'" + uniform.name + "' is declared twice");
        return;
      }
    }
    effect->uniforms.push_back(std::move(uniform));
  }

  // Reads '{ key = value; ... }' for samplers and passes alike. Values stay text, trimmed at both
  // ends with inner blanks kept.
  void ParseStates(std::vector<StateAssignment>* states) {
    if (!Expect('{')) return;
    while (SkipSpace() && Peek() != '}') {
      StateAssignment state;
      state.line = mLine;
      state.key = Word();
      if (state.key.empty()) {
        Error(mLine, std::string("unexpected '") + Peek() + "' in a state list");
        mAbort = true;
        return;
      }
      if (!Expect('=')) return;
      std::string value = Until(';');
      size_t first = value.find_first_not_of(" \t\r\n");
      size_t last = value.find_last_not_of(" \t\r\n");
      // A value of blanks alone becomes empty; without the test, substr would get npos as its
      // start and throw.
      state.value = first == std::string::npos ? "" : value.substr(first, last - first + 1);
      states->push_back(std::move(state));
      if (mAbort) return;
    }
    Expect('}');
  }

  void ParseSampler(EffectSource* effect, int line) {
    SamplerDeclaration sampler;
    sampler.line = line;
    sampler.name = Word();
    ParseStates(&sampler.states);
    effect->samplers.push_back(std::move(sampler));
  }

  void ParseTechnique(EffectSource* effect, int line) {
    TechniqueDeclaration technique;
    technique.line = line;
    technique.name = Word();
    if (technique.name.empty()) Error(line, "a technique needs a name");
    if (!Expect('{')) return;
    while (SkipSpace() && Peek() != '}') {
      int passLine = mLine;
      if (Word() != "pass") {
        Error(passLine, "a technique holds passes only");
        mAbort = true;
        return;
      }
      PassDeclaration pass;
      pass.line = passLine;
      SkipSpace();
      // The name is optional: 'pass {' leaves it empty.
      if (Peek() != '{') pass.name = Word();
      ParseStates(&pass.states);
      if (mAbort) return;
      technique.passes.push_back(std::move(pass));
    }
    Expect('}');
    if (technique.passes.empty()) Error(line, "technique '" + technique.name + "' has no pass");
    effect->techniques.push_back(std::move(technique));
  }

  const std::string& mText;
  const std::string& mFile;
  size_t mPos = 0;
  int mLine = 1;
  bool mFailed = false;
  bool mAbort = false;
  std::string mErrors;
};

}  // namespace

// Does not clear *effect first, and after a failure it holds what was read up to then. *errors may
// be null; otherwise it is replaced, so success leaves it empty.
bool ParseEffect(const std::string& text, const std::string& fileName, EffectSource* effect,
                 std::string* errors) {
  Parser parser(text, fileName);
  bool ok = parser.Parse(effect);
  if (errors) *errors = parser.Errors();
  return ok;
}

}  // namespace d3dx9
