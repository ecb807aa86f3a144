/*
  013: the wait estimate measured on the office's own closed days.
  - ATEND_ESTIMATIVA_MEDIDA: per ticket of a closed day that was called, what the ticket's page
    would have said at its issue (ESTIMATIVA_S) and the wait it had (ESPERA_S), in seconds.
  - ATEND_ESTIMATIVA_DIA: per measured day, how many tickets, the median absolute error and how
    many were called later than the upper bound of the range published that day. A day with a row
    here is not measured again.
  - ATEND_ESTIMATIVA_FAIXA: one row (key 1), the range the pages publish now: the quantiles of the
    relative error, (wait - estimate) / max(estimate, 300 s), over the last measured days. Without
    it the pages use the office simulator's.
*/

CREATE TABLE ATEND_ESTIMATIVA_MEDIDA (
  ID_ATEND_SENHA INTEGER NOT NULL,
  DATA_SENHA     DATE NOT NULL,
  ESTIMATIVA_S   INTEGER NOT NULL,
  ESPERA_S       INTEGER NOT NULL,
  CONSTRAINT PK_ATEND_ESTIMATIVA_MEDIDA PRIMARY KEY (ID_ATEND_SENHA)
);

CREATE INDEX IDX_ESTIMATIVA_MEDIDA_DATA ON ATEND_ESTIMATIVA_MEDIDA (DATA_SENHA);

CREATE TABLE ATEND_ESTIMATIVA_DIA (
  DATA_SENHA     DATE NOT NULL,
  SENHAS         INTEGER NOT NULL,
  ERRO_MEDIANO_S INTEGER NOT NULL,
  ACIMA_DA_FAIXA INTEGER NOT NULL,
  MEDIDO_EM      TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  CONSTRAINT PK_ATEND_ESTIMATIVA_DIA PRIMARY KEY (DATA_SENHA)
);

CREATE TABLE ATEND_ESTIMATIVA_FAIXA (
  ID_ATEND_ESTIMATIVA_FAIXA INTEGER NOT NULL,
  BAIXO      DOUBLE PRECISION NOT NULL,
  ALTO       DOUBLE PRECISION NOT NULL,
  DIAS       INTEGER NOT NULL,
  SENHAS     INTEGER NOT NULL,
  ATUALIZADA TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  CONSTRAINT PK_ATEND_ESTIMATIVA_FAIXA PRIMARY KEY (ID_ATEND_ESTIMATIVA_FAIXA),
  CONSTRAINT CHK_ATEND_ESTIMATIVA_FAIXA_UMA CHECK (ID_ATEND_ESTIMATIVA_FAIXA = 1)
);
