// Tests of the BIFF8 workbook writer and template appender.
