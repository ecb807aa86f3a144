/*
  003: an index for the waiting list of the attendant terminals.
  The queue query of a terminal reads the waiting tickets of a day (STATUS A, no terminal yet) in
  key order, and the last ticket of a terminal reads its tickets of the day with STATUS A or E.
  Given an index on the key alone, the engine walks the primary key over the whole table (every
  past day) to return the waiting list in key order. An index whose leading columns are the
  conditions of those queries and whose last column is the key lets the engine walk only the
  entries of that day, status and terminal, already in key order: the cost follows the queue,
  not the history. The index on day and status alone is its prefix and goes.
*/

CREATE INDEX IDX_ATEND_SENHA_FILA ON ATEND_SENHA (DATA_SENHA, STATUS, ID_ATEND_TERM, ID_ATEND_SENHA);

DROP INDEX IDX_ATEND_SENHA_DATA_STATUS;
