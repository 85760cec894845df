// TO_CHAR, TO_NUMBER and TO_DATE with the models the plant's statements use,
// under the Brazilian settings (decimal comma, group point, DD/MM/RR).
#include "db/error.h"
#include "db/sqlite/oracle_test_support.h"

namespace db::sqlite {
namespace {

using testing::Case;
using testing::OracleDb;

// Tuesday, 5 March 2024, 14:07:09.
#define D "to_date('05/03/2024 14:07:09','dd/mm/yyyy hh24:mi:ss')"

// Each Case holds an id, an expression and the expected result, written as a SQL literal, NULL, or
// ERROR: with the Oracle code. Without FM, a model reserves one leading place for the sign. That
// is why to_char(5,'00') gives ' 05', why '9999D000' gives nine characters ('   12,500'), and why
// an overflow fills that whole width with '#'. The rounding cases (1.005 to '1,01', 2.675 to
// '2,68') follow the decimal value written, not its nearest binary double.
TEST(OracleFormat, NumberModels) {
  const Case cases[] = {
      {"num-fm00", "to_char(5,'FM00')", "'05'"},
      {"num-fm00-company", "to_char(12,'FM00') || ' - ' || 'Matriz'", "'12 - Matriz'"},
      {"num-fm00-overflow", "to_char(123,'FM00')", "'###'"},
      {"num-00", "to_char(5,'00')", "' 05'"},
      {"num-00-negative", "to_char(-5,'00')", "'-05'"},
      {"num-fm000", "to_char(7,'fm000')", "'007'"},
      {"num-box-number", "to_char(123,'fm00000000')", "'00000123'"},
      {"num-box-number-wide", "to_char(123456789,'fm00000000')", "'#########'"},
      {"num-weight-9999D000", "to_char(12.5,'9999D000')", "'   12,500'"},
      {"num-weight-fraction-only", "to_char(0.5,'9999D000')", "'     ,500'"},
      {"num-weight-overflow", "to_char(12345,'9999D000')", "'#########'"},
      {"num-kg", "to_char(1234.5678,'999999990D999')", "'      1234,568'"},
      {"num-kg-zero", "to_char(0,'999999990D999')", "'         0,000'"},
      {"num-kg-trimmed", "trim(to_char(2.5,'999999990D999') || ' Kg')", "'2,500 Kg'"},
      {"num-decimal-literal", "to_char(2.675,'FM9999999990D00')", "'2,68'"},
      {"num-half-away", "to_char(1.005,'FM9999999990D00')", "'1,01'"},
      {"num-half-away-negative", "to_char(-2.5,'FM990')", "'-3'"},
      {"num-comma-point", "to_char(1234.5,'fm999,990.0')", "'1,234.5'"},
      {"num-comma-point-small", "to_char(0.05,'fm999,990.0')", "'0.1'"},
      {"num-990D00", "to_char(12,'990D00')", "'  12,00'"},
      {"num-990D00-negative", "to_char(-0.5,'990D00')", "'  -0,50'"},
      {"num-groups", "to_char(1234567.891,'FM999G999G990D000')", "'1.234.567,891'"},
      {"num-groups-short", "to_char(1234.5,'FM999G999G990D000')", "'1.234,500'"},
      {"num-groups-padded", "to_char(1234,'999G999')", "'   1.234'"},
      {"num-nines", "to_char(5,'999')", "'   5'"},
      {"num-nines-negative", "to_char(-5,'999')", "'  -5'"},
      {"num-nines-overflow", "to_char(1000,'999')", "'####'"},
      {"num-zero-nines", "to_char(0,'999')", "'   0'"},
      {"num-zero-fraction", "to_char(0,'99D99')", "'   ,00'"},
      {"num-fm-trailing-nines", "to_char(1.5,'FM9D99')", "'1,5'"},
      {"num-fm-whole", "to_char(1,'FM9D99')", "'1,'"},
      {"num-sign-s", "to_char(5,'S99')", "' +5'"},
      {"num-sign-mi", "to_char(-5,'99MI')", "' 5-'"},
      {"num-sign-mi-positive", "to_char(5,'99MI')", "' 5 '"},
      {"num-sign-pr", "to_char(-5,'99PR')", "' <5>'"},
      {"num-text-argument", "to_char('12,5','FM990D00')", "'12,50'"},
      {"num-null", "to_char(NULL,'FM00')", "NULL"},
      {"num-null-format", "to_char(5,NULL)", "NULL"},
      {"num-bad-model", "to_char(5,'9G9D9D9')", "ERROR: ORA-01821"},
      // Without a model: the shortest text, decimal comma, no zero before it.
      {"num-plain", "to_char(12.5)", "'12,5'"},
      {"num-plain-fraction", "to_char(0.5)", "',5'"},
      {"num-plain-negative-fraction", "to_char(-0.5)", "'-,5'"},
      {"num-plain-integer", "to_char(100)", "'100'"},
      // A sum computed in binary shows the decimal Oracle computes.
      {"num-plain-binary-sum", "to_char(0.9 + 0.05)", "',95'"},
      {"num-binary-sum-model", "to_char(0.1 + 0.2,'FM0D99999999999999999')", "'0,3'"},
      {"num-plain-big", "to_char(1e20)", "'100000000000000000000'"},
      {"num-plain-over-pallet", "to_char(12) || '/' || to_char(40)", "'12/40'"},
  };
  // The OracleDb helper evaluates every case under the default settings: decimal comma, group
  // point, DD/MM/RR.
  OracleDb db;
  db.check(cases);
}

// Under the default settings the decimal mark is the comma, so '12,5' parses and '12.5' is
// invalid. In a model, G and D take their marks from the settings, while a literal ',' or '.' in
// the model is matched as written. A value with more digits than the model allows, on either side
// of the mark, is refused with ORA-01722.
TEST(OracleFormat, ToNumber) {
  const Case cases[] = {
      {"tonum-comma", "to_number('12,5')", "12.5"},
      {"tonum-point-is-invalid", "to_number('12.5')", "ERROR: ORA-01722: invalid number"},
      {"tonum-blanks", "to_number(' 42 ')", "42"},
      {"tonum-negative", "to_number('-1,5')", "-1.5"},
      {"tonum-exponent", "to_number('1E3')", "1000"},
      {"tonum-invalid", "to_number('abc')", "ERROR: ORA-01722: invalid number"},
      {"tonum-empty", "to_number('')", "NULL"},
      {"tonum-number", "to_number(7)", "7"},
      {"tonum-model-nls", "to_number('1.234,5','9G999D9')", "1234.5"},
      {"tonum-model-literal", "to_number('1,234.5','9,999.9')", "1234.5"},
      {"tonum-model-too-wide", "to_number('123','99')", "ERROR: ORA-01722"},
      {"tonum-model-too-many-decimals", "to_number('1,25','9D9')", "ERROR: ORA-01722"},
      {"tonum-model-trailing-minus", "to_number('5-','9MI')", "-5"},
  };
  OracleDb db;
  db.check(cases);
}

// D is Tuesday, 5 March 2024. With the week starting on Sunday, 'D' gives 3 (Sunday 1, Monday 2,
// Tuesday 3). Day and month names come out in Portuguese. 'Month' is blank-padded unless FM is
// used. For 1 January 2021 the ISO week ('IW') is 53 of ISO year 2020, while 'WW' is 01. With no
// model, the DD/MM/RR default gives '05/03/24'.
TEST(OracleFormat, DateModels) {
  const Case cases[] = {
      {"date-ddmmyyyy", "to_char(" D ",'DD/MM/YYYY')", "'05/03/2024'"},
      {"date-rrrr", "to_char(" D ",'DD/MM/RRRR')", "'05/03/2024'"},
      {"date-hh24mi", "to_char(" D ",'HH24:MI')", "'14:07'"},
      {"date-hh24miss", "to_char(" D ",'HH24:MI:SS')", "'14:07:09'"},
      {"date-lower", "to_char(" D ",'dd/mm/yyyy hh24:mi:ss')", "'05/03/2024 14:07:09'"},
      {"date-compact", "to_char(" D ",'YYYYMMDD')", "'20240305'"},
      {"date-ddmmyy", "to_char(" D ",'DDMMYY')", "'050324'"},
      {"date-month-year", "to_char(" D ",'MM/YYYY')", "'03/2024'"},
      {"date-d-sunday-first", "to_char(" D ",'D')", "'3'"},
      {"date-dy", "to_char(" D ",'DY')", "'TER'"},
      {"date-dy-capitalized", "to_char(" D ",'Dy')", "'Ter'"},
      {"date-mon", "to_char(" D ",'MON')", "'MAR'"},
      {"date-month-padded", "to_char(" D ",'Month')", "'Março    '"},
      {"date-month-fm", "to_char(" D ",'FMMonth')", "'Março'"},
      {"date-day-lower", "to_char(" D ",'fmday')", "'terça-feira'"},
      {"date-q", "to_char(" D ",'Q')", "'1'"},
      {"date-ww", "to_char(" D ",'WW')", "'10'"},
      {"date-iw-year-end", "to_char(to_date('01/01/2021','DD/MM/YYYY'),'IW IYYY WW')",
       "'53 2020 01'"},
      {"date-j", "to_char(" D ",'J')", "'2460375'"},
      {"date-quoted", "to_char(" D ",'\"Dia \"DD')", "'Dia 05'"},
      {"date-fm", "to_char(" D ",'FMDD/MM/YYYY')", "'5/3/2024'"},
      {"date-am-pm", "to_char(" D ",'HH:MI AM')", "'02:07 PM'"},
      {"date-default", "to_char(" D ")", "'05/03/24'"},
      {"date-bad-model", "to_char(" D ",'DD/XX')", "ERROR: ORA-01821"},
  };
  OracleDb db;
  db.check(cases);
}

// SHOW renders a date with a four-digit year and seconds, so a case checks the full date and time
// rather than the short default form.
#define SHOW(x) "to_char(" x ",'YYYY-MM-DD HH24:MI:SS')"

// A two-digit RR year of 99 becomes 1999, while 24 becomes 2024. Input punctuation need not match
// the model's, fields may be shorter than the model, and time fields the input lacks become zero.
// Each kind of bad field raises its own ORA code, checked against Oracle's.
TEST(OracleFormat, ToDate) {
  const Case cases[] = {
      {"todate-plain", SHOW("to_date('15/03/2024','DD/MM/YYYY')"), "'2024-03-15 00:00:00'"},
      {"todate-nls-default", SHOW("to_date('15/03/24')"), "'2024-03-15 00:00:00'"},
      {"todate-nls-default-full-year",
       "to_date('15/03/2024') - trunc(to_date('10/03/2024 18:00','DD/MM/YYYY HH24:MI'))", "5"},
      {"todate-rr-previous-century", SHOW("to_date('15/03/99','DD/MM/RR')"),
       "'1999-03-15 00:00:00'"},
      {"todate-rr-four-digits", SHOW("to_date('15/03/1999','DD/MM/RR')"), "'1999-03-15 00:00:00'"},
      {"todate-other-punctuation", SHOW("to_date('15-03-2024','DD/MM/YYYY')"),
       "'2024-03-15 00:00:00'"},
      {"todate-short-fields", SHOW("to_date('1/3/2024','DD/MM/YYYY')"), "'2024-03-01 00:00:00'"},
      {"todate-compact", SHOW("to_date('20240315','YYYYMMDD')"), "'2024-03-15 00:00:00'"},
      {"todate-number", SHOW("to_date(20240315,'YYYYMMDD')"), "'2024-03-15 00:00:00'"},
      {"todate-time", SHOW("to_date('15/03/2024 08:30:15','dd/mm/yyyy hh24:mi:ss')"),
       "'2024-03-15 08:30:15'"},
      {"todate-time-missing", SHOW("to_date('15/03/2024','dd/mm/yyyy hh24:mi:ss')"),
       "'2024-03-15 00:00:00'"},
      {"todate-pm", SHOW("to_date('15/03/2024 02:30 PM','DD/MM/YYYY HH:MI AM')"),
       "'2024-03-15 14:30:00'"},
      {"todate-month-name", SHOW("to_date('15/mar/2024','DD/MON/YYYY')"), "'2024-03-15 00:00:00'"},
      {"todate-date-drops-time", SHOW("to_date(" D ",'dd/mm/yyyy')"), "'2024-03-05 00:00:00'"},
      {"todate-quoted", SHOW("to_date('Dia 15/03/2024','\"Dia \"DD/MM/YYYY')"),
       "'2024-03-15 00:00:00'"},
      {"todate-null", "to_date('','DD/MM/YYYY')", "NULL"},
      {"todate-feb-30", "to_date('30/02/2024','DD/MM/YYYY')",
       "ERROR: ORA-01839: date not valid for month specified"},
      {"todate-day-32", "to_date('32/01/2024','DD/MM/YYYY')", "ERROR: ORA-01847"},
      {"todate-month-13", "to_date('15/13/2024','DD/MM/YYYY')",
       "ERROR: ORA-01843: not a valid month"},
      {"todate-bad-month-name", "to_date('15/XYZ/2024','DD/MON/YYYY')", "ERROR: ORA-01843"},
      {"todate-hour-25", "to_date('15/03/2024 25:00','DD/MM/YYYY HH24:MI')", "ERROR: ORA-01850"},
      {"todate-minute-60", "to_date('15/03/2024 10:60','DD/MM/YYYY HH24:MI')", "ERROR: ORA-01851"},
      {"todate-letters", "to_date('abc','DD/MM/YYYY')", "ERROR: ORA-01858"},
      {"todate-trailing-text", "to_date('15/03/2024x','DD/MM/YYYY')", "ERROR: ORA-01830"},
      {"todate-letter-for-punctuation", "to_date('15a03/2024','DD/MM/YYYY')", "ERROR: ORA-01861"},
  };
  OracleDb db;
  db.check(cases);
}

TEST(OracleFormat, DirectCallsAndSettings) {
  // These settings replace the defaults with a decimal point, a group comma, DD-MON-RR dates,
  // English names and a Sunday-first week. They are passed explicitly to the direct calls.
  const Nls us{.decimal = '.',
               .group = ',',
               .date_format = "DD-MON-RR",
               .language = Nls::Language::English,
               .week_starts_sunday = true};
  // 2.675 rounds on its decimal value to '2.68', and the marks come from us, not from the
  // process-wide settings.
  EXPECT_EQ(to_char(Value(2.675), "FM999G990D00", us), Value("2.68"));
  EXPECT_EQ(to_char(Value(1234567), "FM999G999G990", us), Value("1,234,567"));
  EXPECT_EQ(to_char(Value(DateTime::from_parts(2024, 3, 5)), us), Value("05-MAR-24"));
  EXPECT_EQ(to_char(Value(DateTime::from_parts(2024, 3, 5)), "Day", us), Value("Tuesday  "));
  EXPECT_EQ(to_number(Value("12.5"), us), Value(12.5));
  EXPECT_EQ(to_date(Value("05-MAR-24"), us), Value(DateTime::from_parts(2024, 3, 5)));
  // A NULL value gives NULL whatever the model is.
  EXPECT_EQ(to_char(Value(), "FM00", nls()), Value());
  EXPECT_THROW(to_number(Value("x"), nls()), Error);

  // The process-wide settings reach the SQL functions.
  OracleDb db;
  // nls() returns the one process-wide settings object that the SQL functions read on every call.
  // It is saved and restored so that later tests see the Brazilian defaults again, and the last
  // check confirms the restore.
  const Nls saved = nls();
  nls() = us;
  EXPECT_EQ(db.eval("to_char(12.5) || ' ' || to_char(1234.5,'FM9G990D0')"), "'12.5 1,234.5'");
  nls() = saved;
  EXPECT_EQ(db.eval("to_char(12.5)"), "'12,5'");
}

}  // namespace
}  // namespace db::sqlite
