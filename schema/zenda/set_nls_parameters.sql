-- Sets the database session's language, date and number conventions. Every
-- connection calls it after logging on; the test plant database keeps one
-- convention (dates as day numbers, numbers with a point), so it does nothing.
CREATE PROCEDURE zenda.set_nls_parameters AS
NULL;
