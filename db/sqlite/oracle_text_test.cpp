// Oracle's text functions: positions in characters, '' as NULL, padding and
// trimming rules, and the regular expressions the plant uses.
#include "db/sqlite/oracle_test_support.h"

namespace db::sqlite {
namespace {

using testing::Case;
using testing::OracleDb;

// lpad-varchar-limit shows that a requested length of 65535 is capped to 4000. otrim-two-chars
// shows that a trim set of more than one character is refused with ORA-30001.
TEST(OracleText, PadTrimReplace) {
  const Case cases[] = {
      {"lpad-zeros", "lpad('12',5,'0')", "'00012'"},
      {"lpad-number", "lpad(7,3,'0')", "'007'"},
      {"lpad-label", "lpad(1234,9,'0') || lpad(56,6,'0')", "'000001234000056'"},
      {"lpad-truncates", "lpad('123456',3)", "'123'"},
      {"rpad-star", "rpad('ab',5,'*')", "'ab***'"},
      {"lpad-pattern", "lpad('ab',6,'xy')", "'xyxyab'"},
      {"lpad-zero-length", "lpad('ab',0)", "NULL"},
      {"lpad-null", "lpad(NULL,3,'0')", "NULL"},
      {"lpad-null-pad", "lpad('a',3,NULL)", "NULL"},
      {"lpad-characters", "lpad('ação',6,'*')", "'**ação'"},
      {"lpad-varchar-limit", "length(lpad(' ',65535,' '))", "4000"},
      {"trim-blanks", "trim('  a b  ')", "'a b'"},
      {"trim-to-null", "trim('   ')", "NULL"},
      {"ltrim-set", "ltrim('000120','0')", "'120'"},
      {"rtrim-set", "rtrim('12.500','0')", "'12.5'"},
      {"ltrim-several", "ltrim('xxyxz','xy')", "'z'"},
      {"otrim-leading", "oracle_trim('L','0','00100')", "'100'"},
      {"otrim-trailing", "oracle_trim('T','0','00100')", "'001'"},
      {"otrim-both", "oracle_trim('B','0','00100')", "'1'"},
      {"otrim-two-chars", "oracle_trim('B','00','1')", "ERROR: ORA-30001"},
      {"replace-empty-removes", "replace('a-b-c','-','')", "'abc'"},
      {"replace-omitted-removes", "replace('a-b','-')", "'ab'"},
      {"replace-null-search", "replace('abc',NULL,'x')", "'abc'"},
      {"replace-to-null", "replace('aa','aa',NULL)", "NULL"},
  };
  // Each test opens its own in-memory database, so no state is shared between tests.
  OracleDb db;
  db.check(cases);
}

// The '' and NULL cases check the rule that an empty result is NULL. oconcat-numbers expects
// numbers written with a decimal comma.
TEST(OracleText, PositionsAndCase) {
  const Case cases[] = {
      {"instr-first", "instr('abcabc','b')", "2"},
      {"instr-from", "instr('abcabc','b',3)", "5"},
      {"instr-occurrence", "instr('abcabc','b',1,2)", "5"},
      {"instr-backwards", "instr('abcabc','b',-1)", "5"},
      {"instr-backwards-inner", "instr('abcabc','b',-3)", "2"},
      {"instr-backwards-second", "instr('abcabc','b',-1,2)", "2"},
      {"instr-overlapping", "instr('aaa','aa',1,2)", "2"},
      {"instr-missing", "instr('abc','z')", "0"},
      {"instr-empty-needle", "instr('abc','')", "NULL"},
      {"instr-characters", "instr('ação/1','/')", "5"},
      {"instr-bad-occurrence", "instr('abc','b',1,0)", "ERROR: ORA-01428"},
      {"substr-middle", "substr('abcdef',2,3)", "'bcd'"},
      {"substr-zero-is-one", "substr('abcdef',0,2)", "'ab'"},
      {"substr-from-end", "substr('abcdef',-2)", "'ef'"},
      {"substr-from-end-length", "substr('abcdef',-3,2)", "'de'"},
      {"substr-zero-length", "substr('abcdef',3,0)", "NULL"},
      {"substr-past-end", "substr('abcdef',7)", "NULL"},
      {"substr-before-start", "substr('abc',-5)", "NULL"},
      {"substr-characters", "substr('açúcar',2,3)", "'çúc'"},
      {"substr-fractions", "substr('abcdef',2.9,1.9)", "'b'"},
      {"substr-badge", "substr('1234/2',1,instr('1234/2','/')-1)", "'1234'"},
      {"initcap", "initcap('JOÃO DA silva-pereira')", "'João Da Silva-Pereira'"},
      {"upper-accents", "upper('ação')", "'AÇÃO'"},
      {"lower-accents", "lower('AÇÃO')", "'ação'"},
      {"length-characters", "length('ação')", "4"},
      {"length-empty", "length('')", "NULL"},
      {"length-number", "length(12.5)", "4"},
      {"concat-null", "concat('a',NULL)", "'a'"},
      {"concat-all-null", "concat(NULL,'')", "NULL"},
      {"oconcat-parts", "oracle_concat('a',NULL,'b')", "'ab'"},
      {"oconcat-nothing", "oracle_concat(NULL,'')", "NULL"},
      {"oconcat-numbers", "oracle_concat(1,' - ',12.5,' Kg')", "'1 - 12,5 Kg'"},
  };
  // A failing case reports its id and expression, and every remaining case still runs.
  OracleDb db;
  db.check(cases);
}

// rsub-posix-class relies on ECMAScript std::regex accepting [[:digit:]]. rlike expects 1 or 0,
// not a boolean.
TEST(OracleText, RegularExpressions) {
  const Case cases[] = {
      {"rsub-split-second", "regexp_substr('A;B;C','[^;]+',1,2)", "'B'"},
      {"rsub-split-past-end", "regexp_substr('A;B;C','[^;]+',1,4)", "NULL"},
      {"rsub-ignore-case", "regexp_substr('abcABC','b',1,2,'i')", "'B'"},
      {"rsub-posix-class", "regexp_substr('x12y','[[:digit:]]+')", "'12'"},
      {"rsub-group", "regexp_substr('abc','(b)(c)',1,1,NULL,2)", "'c'"},
      {"rsub-position", "regexp_substr('a1b2','[0-9]',3)", "'2'"},
      {"rsub-bad-pattern", "regexp_substr('abc','(')", "ERROR: ORA-12725"},
      {"rsub-bad-flag", "regexp_substr('abc','b',1,1,'z')", "ERROR: ORA-01760"},
      {"rrep-all", "regexp_replace('a1b22c','[0-9]+','#')", "'a#b#c'"},
      {"rrep-second", "regexp_replace('a1b22c','[0-9]+','#',1,2)", "'a1b#c'"},
      {"rrep-backreference", "regexp_replace('abc','(b)','[\\1]')", "'a[b]c'"},
      {"rrep-to-null", "regexp_replace('123','[0-9]')", "NULL"},
      {"rlike-ignore-case", "regexp_like('ABC','^a','i')", "1"},
      {"rlike-case", "regexp_like('ABC','^a')", "0"},
  };
  OracleDb db;
  db.check(cases);
}

// The recursive CTE stands in for CONNECT BY LEVEL.
TEST(OracleText, SplitsAListLikeConnectBy) {
  // The classification list 'A;B;C' split one value per level.
  OracleDb db;
  // It adds a level while the next occurrence exists: for 'A;BB;C' n runs 1..3, and n=3 stops
  // because occurrence 4 is NULL.
  EXPECT_EQ(db.query("WITH RECURSIVE lvl(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM lvl "
                     "WHERE regexp_substr('A;BB;C','[^;]+',1,n + 1) IS NOT NULL) "
                     "SELECT group_concat(regexp_substr('A;BB;C','[^;]+',1,n), '|') FROM lvl"),
            "'A|BB|C'");
}

}  // namespace
}  // namespace db::sqlite
