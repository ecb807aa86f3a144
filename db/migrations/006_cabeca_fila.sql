/*
  006: indexes for the head of a terminal's queue.
  A call looks only at the first waiting tickets of each of the terminal's letters and kinds. With
  the day, status, terminal, letters and kind as leading columns and the key last, the engine
  walks the entries of one group already in key order and stops after the few it was asked for,
  whatever the length of the queue or of the history.
  Kinds other than 0 (normal) and 1 (preferential) hardly ever occur, but the calling order must
  see them: the second index holds only those tickets, by day, so reading them costs nothing when
  there are none.
*/

CREATE INDEX IDX_ATEND_SENHA_FILA_TIPO ON ATEND_SENHA (DATA_SENHA, STATUS, ID_ATEND_TERM, SIGLA_SENHA,
  PREFERENCIAL, ID_ATEND_SENHA);

CREATE INDEX IDX_ATEND_SENHA_INCOMUM ON ATEND_SENHA COMPUTED BY (IIF(PREFERENCIAL IN (0, 1), NULL, DATA_SENHA));
