// Text forms of the JUnit document: CDATA sections and attribute values.
//
// Both take any bytes. Invalid UTF-8 is decoded first (each invalid sequence
// becomes U+FFFD), and every character that XML 1.0 cannot carry at all (the
// control characters other than tab, line feed and carriage return, and the
// noncharacters U+FFFE and U+FFFF) is written as U+FFFD, so that the document
// stays well-formed whatever a case printed. Everything else follows the
// forms below unchanged.
#pragma once

#include <string>
#include <string_view>

namespace runner::machine {

// The CDATA form: "]]>" -> "]]]]><![CDATA[>", "<?" -> "<]]><![CDATA[?", line
// feed -> "]]>&#xA;<![CDATA[", then every empty section "<![CDATA[]]>" left
// by those steps is removed, and the result is wrapped in "<![CDATA[" "]]>".
// Holds no line feed. Linear in the size of the text.
void append_cdata(std::string& out, std::string_view text);

// The attribute form: '&', '<' and '"' as entity references, line feed as
// "&#xA;". Holds no line feed and no double quote.
void append_xml_attribute(std::string& out, std::string_view value);

std::string cdata_form(std::string_view text);
std::string attribute_form(std::string_view value);

}  // namespace runner::machine
