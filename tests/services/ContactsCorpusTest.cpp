// A corpus of export-shaped contacts files (fixtures/contacts/corpus): every card an earlier
// reader read as its exporter wrote it reads so, and pieces read as the whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/services/AddressBook.h"
#include "support/InParts.h"

using services::Contact;
using services::parseVCards;

namespace {

const std::filesystem::path kCorpus = std::filesystem::path(TALLYO_SOURCE_DIR) / "fixtures/contacts/corpus";

std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A card as baseline.tsv lists it: what it must read, and whether an earlier reader read it so.
struct Card {
    std::string expected;
    bool rightBefore = false;
};

// The corpus's files in baseline order, each with its cards.
struct CorpusFile {
    std::string name;  // "a/n01-gbk-phonebook-30.vcf"
    std::vector<Card> cards;
};

const std::vector<CorpusFile>& corpusFiles() {
    static const std::vector<CorpusFile> files = [] {
        std::vector<CorpusFile> read;
        std::istringstream baseline(contentsOf(kCorpus / "baseline.tsv"));
        std::string line;
        std::getline(baseline, line);  // the heading
        while (std::getline(baseline, line)) {
            std::vector<std::string> fields;
            std::istringstream row(line);
            for (std::string field; std::getline(row, field, '\t');) fields.push_back(field);
            if (fields.size() < 4) continue;
            if (read.empty() || read.back().name != fields[0]) read.push_back({fields[0], {}});
            read.back().cards.push_back({fields[2], fields[3] == "1"});
        }
        return read;
    }();
    return files;
}

// A contact as an .expect line writes it: "family|given|organisation" where the expected line has
// two bars, else "shown|organisation" (shown: family and given joined, else the organisation,
// else the first number).
std::string asExpected(const Contact& contact, const std::string& expected) {
    if (std::count(expected.begin(), expected.end(), '|') == 2)
        return contact.lastName + "|" + contact.firstName + "|" + contact.organization;
    std::string shown = contact.lastName + contact.firstName;
    if (shown.empty()) shown = contact.organization;
    if (shown.empty() && !contact.phones.empty()) shown = contact.phones.front();
    return shown + "|" + contact.organization;
}

// The one card the reader leaves otherwise on purpose: it holds a U+202E in its name, and
// directional controls leave names.
// (baseline.tsv counts it card 6 from 1; the corpus README names it card 5.)
bool setAside(const std::string& file, size_t card) { return file.starts_with("b/t10a-") && card == 6; }

}  // namespace

// Every file read whole: every card an earlier reader read as written reads as written.
TEST(AddressBookCorpus, ReadsEveryCardEarlierReadersReadRight) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kCorpus;
    size_t asWritten = 0, cards = 0, rightBefore = 0, rightBeforeNow = 0;
    for (const CorpusFile& file : files) {
        const std::vector<Contact> read = parseVCards(contentsOf(kCorpus / file.name));
        EXPECT_EQ(read.size(), file.cards.size()) << file.name;
        for (size_t i = 0; i < file.cards.size(); ++i) {
            const Card& card = file.cards[i];
            const std::string reading = i < read.size() ? asExpected(read[i], card.expected) : "(no card)";
            ++cards;
            asWritten += reading == card.expected;
            if (!card.rightBefore || setAside(file.name, i + 1)) continue;
            ++rightBefore;
            rightBeforeNow += reading == card.expected;
            EXPECT_EQ(reading, card.expected) << file.name << " card " << i + 1;
        }
    }
    std::printf("contacts corpus: %zu of %zu cards read as written; %zu of the %zu an earlier reader read right\n",
                asWritten, cards, rightBeforeNow, rightBefore);
}

// Every file read in pieces of a byte, of a few bytes and of many gives the contacts the whole
// file gives, however its pieces cut its lines, characters and cards.
class AddressBookCorpusPieces : public tallyo::test::InParts<::testing::Test, 4> {};

TEST_P(AddressBookCorpusPieces, ReadInPiecesAsWhole) {
    const auto& files = corpusFiles();
    ASSERT_FALSE(files.empty()) << kCorpus;
    for (size_t f = 0; f < files.size(); ++f) {
        if (!inPart(f)) continue;
        const std::string bytes = contentsOf(kCorpus / files[f].name);
        const std::vector<Contact> whole = parseVCards(bytes);
        for (size_t piece : {1, 7, 64, 1000}) {
            const std::vector<Contact> pieces = parseVCards(bytes, piece);
            const std::string where = files[f].name + " in pieces of " + std::to_string(piece);
            EXPECT_EQ(pieces.size(), whole.size()) << where;
            for (size_t i = 0; i < std::min(whole.size(), pieces.size()); ++i) {
                EXPECT_EQ(pieces[i].lastName, whole[i].lastName) << where << ", card " << i + 1;
                EXPECT_EQ(pieces[i].firstName, whole[i].firstName) << where << ", card " << i + 1;
                EXPECT_EQ(pieces[i].organization, whole[i].organization) << where << ", card " << i + 1;
                EXPECT_EQ(pieces[i].phones, whole[i].phones) << where << ", card " << i + 1;
            }
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Parts, AddressBookCorpusPieces, ::testing::Range(0, AddressBookCorpusPieces::kParts),
                         tallyo::test::partName);
