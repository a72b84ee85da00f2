// Tests of the OLE2 compound file reader and writer.
