/*
 * Builds the simulator's settings page as text and applies posted forms to it. DecodeFormBody
 * turns a urlencoded body into ordered name/value pairs. ApplyFormPairs scans the page's tags,
 * matches INPUT and SELECT tags to those pairs by NAME, and splices the rewritten tags back into
 * the otherwise untouched text. ReplaceLabelledValue swaps the text that follows a label. Tags are
 * found by '<' and '>', with double quotes keeping a '>' inside a value from ending the tag.
 */
#include "DevicePage.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace {

struct Tag {
  size_t begin = 0;  // the "<"
  size_t end = 0;    // one past the ">" (or the end of the page)
  std::string name;  // upper-cased
  // The tokens after the tag name, each in its original spelling and quoting.
  std::vector<std::string> tokens;
};

// Converts through unsigned char, because std::toupper is undefined for negative char values.
std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Splits at whitespace outside double quotes and keeps the quote characters in the token. For
// example, INPUT TYPE="text" VALUE="a b" gives INPUT, TYPE="text" and VALUE="a b".
std::vector<std::string> SplitTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string current;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    if (!quoted && IsSpace(c)) {
      if (!current.empty()) tokens.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) tokens.push_back(current);
  return tokens;
}

// From each '<', scans to the first '>' outside quotes. A tag with no closing '>' runs to the end
// of the page. Closing tags are read the same way, so </SELECT> gets the name "/SELECT".
std::vector<Tag> ScanTags(const std::string& page) {
  std::vector<Tag> tags;
  size_t pos = 0;
  while ((pos = page.find('<', pos)) != std::string::npos) {
    Tag tag;
    tag.begin = pos;
    bool quoted = false;
    size_t i = pos + 1;
    for (; i < page.size() && (page[i] != '>' || quoted); ++i)
      if (page[i] == '"') quoted = !quoted;
    tag.end = i < page.size() ? i + 1 : i;
    std::string inner = page.substr(pos + 1, i - pos - 1);
    // Drops a trailing '/', so a self-closing tag's last token does not end in '/'.
    if (!inner.empty() && inner.back() == '/') inner.pop_back();
    std::vector<std::string> tokens = SplitTokens(inner);
    if (!tokens.empty()) {
      tag.name = Upper(tokens.front());
      tag.tokens.assign(tokens.begin() + 1, tokens.end());
    }
    // Continues after this tag, so a '<' inside a quoted value is not taken as the start of a new
    // tag.
    pos = tag.end;
    tags.push_back(std::move(tag));
  }
  return tags;
}

// The part of the token before '=', upper-cased, so attribute names match regardless of case. A
// token without '=' is used whole.
std::string TokenName(const std::string& token) { return Upper(token.substr(0, token.find('='))); }

// Takes the first token with that name. A bare attribute such as CHECKED yields an empty string,
// and one pair of surrounding quotes is removed. Returns nullopt when the tag has no such
// attribute.
std::optional<std::string> Attribute(const Tag& tag, const std::string& upperName) {
  for (const std::string& token : tag.tokens) {
    if (TokenName(token) != upperName) continue;
    size_t eq = token.find('=');
    if (eq == std::string::npos) return std::string();
    std::string value = token.substr(eq + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return std::nullopt;
}

// Turns each '"' into &quot;, so the quoted value stays a single token when the page is scanned
// again.
std::string QuoteAttribute(const std::string& value) {
  std::string quoted = "\"";
  for (char c : value) quoted += c == '"' ? std::string("&quot;") : std::string(1, c);
  return quoted + "\"";
}

// Rebuilds the tag with the token of that name replaced (or added, or
// removed when replacement is empty). Other tokens keep their spelling.
std::string RewriteTag(const std::string& page, const Tag& tag, const std::string& upperName,
                       const std::string& replacement) {
  // Keeps the original spelling of the tag name, up to the first whitespace or '>', and then
  // rebuilds the tokens after it.
  std::string original = page.substr(tag.begin, tag.end - tag.begin);
  size_t nameEnd = 1;
  while (nameEnd < original.size() && !IsSpace(original[nameEnd]) && original[nameEnd] != '>') ++nameEnd;
  std::string text = original.substr(0, nameEnd);
  bool placed = false;
  for (const std::string& token : tag.tokens) {
    if (TokenName(token) == upperName) {
      // Only the first token with the name is replaced; any later tokens with the same name are
      // dropped.
      if (!placed && !replacement.empty()) text += " " + replacement;
      placed = true;
    } else {
      text += " " + token;
    }
  }
  if (!placed && !replacement.empty()) text += " " + replacement;
  // A "/>" ending is kept. Any other tag, including one that ran to the end of the page, is closed
  // with '>'.
  bool selfClosing = original.size() >= 2 && original.compare(original.size() - 2, 2, "/>") == 0;
  text += selfClosing ? " />" : ">";
  return text;
}

// Gives out each name's posted values in their order, so repeated names fill successive fields
// that share that name.
class PairQueue {
 public:
  explicit PairQueue(const FormPairs& pairs) {
    for (const auto& [name, value] : pairs) values_[name].push_back(value);
  }
  std::optional<std::string> Take(const std::string& name) {
    auto found = values_.find(name);
    // Returns nullopt when the name was never posted or all of its values have been taken.
    // next_[name] starts at zero on first use.
    if (found == values_.end() || next_[name] >= found->second.size()) return std::nullopt;
    return found->second[next_[name]++];
  }

 private:
  std::map<std::string, std::vector<std::string>> values_;
  std::map<std::string, size_t> next_;
};

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes urlencoded text: '+' becomes a space and %XX becomes one byte. For example,
// "Lobby+Phone" becomes "Lobby Phone". A '%' without two hex digits after it is kept as it is.
std::string DecodeFormText(const std::string& text) {
  std::string decoded;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

// The device kind picks the upload path, and BuiltInPage uses the same path as the form's action.
const char* UploadPath(DeviceKindOption kind) {
  return kind == DeviceKindOption::Kiv800 ? "/admin/avarnel.kiv" : "/admin/halvorn.pbp";
}

// Splits at '&' and then at the first '='. Empty pieces are skipped, and a piece without '=' gets
// an empty value. Order and duplicates are kept, so "P47=a&P3=Lobby+Phone" gives ("P47","a") and
// ("P3","Lobby Phone").
FormPairs DecodeFormBody(const std::string& body) {
  FormPairs pairs;
  size_t start = 0;
  // An empty body gives no pairs. The <= lets a final '&' leave an empty last piece, which is then
  // skipped.
  while (start <= body.size() && !body.empty()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string pair = body.substr(start, end - start);
    size_t eq = pair.find('=');
    if (!pair.empty()) {
      if (eq == std::string::npos)
        pairs.emplace_back(DecodeFormText(pair), "");
      else
        pairs.emplace_back(DecodeFormText(pair.substr(0, eq)), DecodeFormText(pair.substr(eq + 1)));
    }
    start = end + 1;
  }
  return pairs;
}

std::string ApplyFormPairs(const std::string& page, const FormPairs& pairs) {
  std::vector<Tag> tags = ScanTags(page);
  // The std::map keeps the rewrites ordered by tag index, so the splice below walks the page from
  // front to back.
  std::map<size_t, std::string> rewrites;  // tag index -> new text
  PairQueue queue(pairs);
  for (size_t i = 0; i < tags.size(); ++i) {
    const Tag& tag = tags[i];
    // A tag without NAME is looked up under the empty name.
    std::string name = Attribute(tag, "NAME").value_or("");
    if (tag.name == "INPUT") {
      std::string type = Upper(Attribute(tag, "TYPE").value_or(""));
      // Submit, reset and password inputs take no posted value, so a posted password is never
      // written into the page.
      if (type == "SUBMIT" || type == "RESET" || type == "PASSWORD") continue;
      // Every other INPUT, including hidden and checkbox fields, gets its VALUE replaced or added.
      // CHECKED is left as it was.
      if (auto value = queue.Take(name))
        rewrites[i] = RewriteTag(page, tag, "VALUE", "VALUE=" + QuoteAttribute(*value));
    } else if (tag.name == "SELECT") {
      // Collects the OPTION tags up to the next /SELECT, or up to the end of the page if there is
      // none.
      std::vector<size_t> options;
      size_t j = i + 1;
      for (; j < tags.size() && tags[j].name != "/SELECT"; ++j)
        if (tags[j].name == "OPTION") options.push_back(j);
      auto value = queue.Take(name);
      // A posted value that matches no option still uses up the pair, but it leaves the select
      // unchanged.
      bool matches = value && std::any_of(options.begin(), options.end(),
                                          [&](size_t k) { return Attribute(tags[k], "VALUE").value_or("") == *value; });
      if (matches) {
        for (size_t k : options) {
          bool chosen = Attribute(tags[k], "VALUE").value_or("") == *value;
          // Every option whose VALUE equals the posted value gets SELECTED, and every other option
          // loses it. For example, P57=8 moves SELECTED from the first option to the one with
          // VALUE "8".
          rewrites[k] = RewriteTag(page, tags[k], "SELECTED", chosen ? "SELECTED" : "");
        }
      }
      // Resumes the scan at the closing /SELECT, so the options are not examined again as separate
      // tags.
      i = j > i ? j - 1 : i;
    }
  }
  std::string result;
  size_t copied = 0;
  for (const auto& [index, text] : rewrites) {
    // Copies the unchanged text between the previous rewritten tag and this one, then appends the
    // new tag text.
    result.append(page, copied, tags[index].begin - copied);
    result += text;
    copied = tags[index].end;
  }
  result.append(page, copied, std::string::npos);
  return result;
}

// Finds the first occurrence of the label and moves past each '>' that is directly followed by
// '<'. Then it replaces the text up to the next '<'. In "Software Version:</td><td>X</td>", it
// skips "</td><td>" and replaces X. The page is returned unchanged if the label is missing.
std::string ReplaceLabelledValue(const std::string& page, const std::string& label, const std::string& value) {
  size_t pos = page.find(label);
  if (pos == std::string::npos) return page;
  do {
    pos = page.find('>', pos);
    if (pos == std::string::npos) return page;
    ++pos;
  } while (pos < page.size() && page[pos] == '<');
  size_t end = page.find('<', pos);
  if (end == std::string::npos) end = page.size();
  return page.substr(0, pos) + value + page.substr(end);
}

// The two kinds differ in the body tag, the form action and the last row, which is a text field
// for Kiv800 and a select otherwise. Both start with P47 set to sip.example.net and with the P57
// option whose VALUE is "0" selected, which the varnel tests rely on.
std::string BuiltInPage(DeviceKindOption kind, const DeviceIdentity& identity) {
  bool kiv800 = kind == DeviceKindOption::Kiv800;
  std::string page =
      "<html>\r\n<head><title>" + identity.product + " Advanced Settings</title></head>\r\n" +
      (kiv800 ? std::string("<body>\r\n") : std::string("<body bgcolor=\"#FFFFFF\" text=\"#000000\">\r\n")) +
      "<h1>Advanced Settings</h1>\r\n"
      "<table border=1>\r\n"
      "<tr><td>Product Name:</td><td>" +
      identity.product +
      "</td></tr>\r\n"
      "<tr><td>MAC Address:</td><td>" +
      identity.mac +
      "</td></tr>\r\n"
      "<tr><td>Software Version:</td><td>" +
      identity.version +
      "</td></tr>\r\n"
      "<tr><td>Hardware Version:</td><td>" +
      identity.hardware +
      "</td></tr>\r\n"
      "<tr><td>Serial Number:</td><td>" +
      identity.serial +
      "</td></tr>\r\n"
      "</table>\r\n"
      "<form method=\"POST\" action=\"" +
      UploadPath(kind) +
      "\">\r\n"
      "<table>\r\n"
      "<tr><td>Admin Password</td><td><INPUT TYPE=\"password\" NAME=\"P2\" SIZE=20 VALUE=\"\"></td></tr>\r\n"
      "<tr><td>SIP Proxy</td><td><INPUT TYPE=\"text\" NAME=\"P47\" SIZE=40 VALUE=\"sip.example.net\"></td></tr>\r\n"
      "<tr><td>SIP Port</td><td><INPUT TYPE=\"text\" NAME=\"P40\" SIZE=5 VALUE=\"5060\"></td></tr>\r\n"
      "<tr><td>User ID</td><td><INPUT TYPE=\"text\" NAME=\"P35\" SIZE=20 VALUE=\"2001\"></td></tr>\r\n"
      "<tr><td>Display Name</td><td><INPUT TYPE=\"text\" NAME=\"P3\" SIZE=30 VALUE=\"Front Desk\"></td></tr>\r\n"
      "<tr><td>SIP Password</td><td><INPUT TYPE=\"password\" NAME=\"P34\" SIZE=20 VALUE=\"\"></td></tr>\r\n"
      "<tr><td>Use DHCP</td><td><INPUT TYPE=\"checkbox\" NAME=\"P8\" VALUE=\"1\" CHECKED></td></tr>\r\n"
      "<tr><td>Preferred Codec</td><td><SELECT NAME=\"P57\">"
      "<OPTION VALUE=\"0\" SELECTED>PCMU</OPTION>"
      "<OPTION VALUE=\"8\">PCMA</OPTION>"
      "<OPTION VALUE=\"18\">G.729</OPTION>"
      "</SELECT></td></tr>\r\n"
      "<tr><td>DTMF Mode</td><td><SELECT NAME=\"P73\">"
      "<OPTION VALUE=\"0\">In-audio</OPTION>"
      "<OPTION VALUE=\"1\" SELECTED>RFC2833</OPTION>"
      "<OPTION VALUE=\"2\">SIP INFO</OPTION>"
      "</SELECT></td></tr>\r\n" +
      (kiv800 ? std::string(
                    "<tr><td>Line Count</td><td><INPUT TYPE=\"text\" NAME=\"P90\" SIZE=2 VALUE=\"2\"></td></tr>\r\n")
              : std::string("<tr><td>Ring Tone</td><td><SELECT NAME=\"P104\">"
                            "<OPTION VALUE=\"1\" SELECTED>Classic</OPTION>"
                            "<OPTION VALUE=\"2\">Chirp</OPTION>"
                            "</SELECT></td></tr>\r\n")) +
      "</table>\r\n"
      "<INPUT TYPE=\"hidden\" NAME=\"gnkey\" VALUE=\"0b82\">\r\n"
      "<INPUT TYPE=\"submit\" NAME=\"update\" VALUE=\"Update\"> <INPUT TYPE=\"reset\" VALUE=\"Cancel\">\r\n"
      "</form>\r\n</body>\r\n</html>\r\n";
  return page;
}
