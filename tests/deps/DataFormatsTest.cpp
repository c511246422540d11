#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>
#include <msgpack.hpp>
#include <rapidxml/rapidxml.hpp>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/unistr.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

TEST (Msgpack, RoundTripsAndRefusesATruncatedBuffer)
{
    std::vector<std::map<std::string, double>> cues { { { "start", 1500.0 }, { "length", 0.0 } } };
    msgpack::sbuffer buffer;
    msgpack::pack (buffer, cues);
    auto handle = msgpack::unpack (buffer.data(), buffer.size());
    EXPECT_EQ (handle.get().as<decltype (cues)>(), cues);
    EXPECT_THROW (msgpack::unpack (buffer.data(), buffer.size() - 3), msgpack::insufficient_bytes);
}

TEST (Icu, DetectsAndConvertsACharset)
{
    const std::string latin = "Caf\xe9 cr\xe8me br\xfbl\xe9\x65 \xe0 la fran\xe7\x61ise, d\xe9j\xe0 vu, na\xefve \xe9t\xe9";
    UErrorCode status = U_ZERO_ERROR;
    UCharsetDetector* detector = ucsdet_open (&status);
    ucsdet_setText (detector, latin.data(), (int32_t) latin.size(), &status);
    const UCharsetMatch* match = ucsdet_detect (detector, &status);
    ASSERT_TRUE (U_SUCCESS (status));
    ASSERT_NE (match, nullptr);
    const std::string name = ucsdet_getName (match, &status);
    ucsdet_close (detector);
    EXPECT_TRUE (name == "ISO-8859-1" || name == "windows-1252") << name;

    std::string utf8;
    icu::UnicodeString (latin.data(), (int32_t) latin.size(), "windows-1252").toUTF8String (utf8);
    EXPECT_EQ (utf8.substr (0, 5), "Caf\xc3\xa9");
}

TEST (BoostPropertyTree, ReadsXmlAndRefusesMalformedXml)
{
    std::istringstream xml ("<DJ_PLAYLISTS><TRACK Name=\"caf&#233; &amp; bar\" AverageBpm=\"128\"/></DJ_PLAYLISTS>");
    boost::property_tree::ptree tree;
    boost::property_tree::read_xml (xml, tree);
    EXPECT_EQ (tree.get<std::string> ("DJ_PLAYLISTS.TRACK.<xmlattr>.Name"), "caf\xc3\xa9 & bar");
    EXPECT_EQ (tree.get<int> ("DJ_PLAYLISTS.TRACK.<xmlattr>.AverageBpm"), 128);
    EXPECT_EQ (tree.get ("DJ_PLAYLISTS.TRACK.<xmlattr>.Missing", 7), 7);
    std::istringstream bad ("<a><b></a>");
    EXPECT_THROW (boost::property_tree::read_xml (bad, tree), boost::property_tree::xml_parser_error);
}

TEST (RapidXml, ParsesInSituAndRefusesMalformedXml)
{
    std::string text = "<NML><ENTRY TITLE=\"One\"/><ENTRY TITLE=\"Two\"/></NML>";
    std::vector<char> buffer (text.begin(), text.end());
    buffer.push_back ('\0');
    rapidxml::xml_document<> doc;
    doc.parse<0> (buffer.data());
    int entries = 0;
    for (auto* node = doc.first_node ("NML")->first_node ("ENTRY"); node != nullptr; node = node->next_sibling ("ENTRY"))
        ++entries;
    EXPECT_EQ (entries, 2);
    std::string badText = "<NML><ENTRY></NML>";
    std::vector<char> bad (badText.begin(), badText.end());
    bad.push_back ('\0');
    rapidxml::xml_document<> badDoc;
    EXPECT_THROW (badDoc.parse<0> (bad.data()), rapidxml::parse_error);
}
