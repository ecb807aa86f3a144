/*
  004: what the call display and the attendant windows need from the database.
  - ATEND_TERMINAL.NOME_EXIBICAO: the name the waiting room sees and hears ("Guichê 3").
  - ATEND_CHAMADA: one row per call and per recall, with the ticket and the counter as they were
    then, written in the transaction that calls, so a call and its row commit or vanish together.
    The display rebuilds its last calls from it, and a day of calls can be audited.
  - Events, posted on commit to whoever listens: QIR_CHAMADA when a ticket is called or recalled,
    QIR_FILA when the waiting list or a ticket in hand changed.
  - SP_RECHAMASENHA: a recall of the ticket a terminal holds, within the office limit.
  The statements the programs already run are not changed: a call is seen by a trigger on the
  ticket, which SP_CHAMASENHA assigns to a terminal.
*/

ALTER TABLE ATEND_TERMINAL ADD NOME_EXIBICAO VARCHAR(30);

CREATE GENERATOR GEN_ID_ATEND_CHAMADA;

-- TIPO: C call, R recall. ID_TRANSACAO: the transaction that wrote the row.
CREATE TABLE ATEND_CHAMADA (
  ID_ATEND_CHAMADA INTEGER NOT NULL,
  ID_ATEND_SENHA   INTEGER NOT NULL,
  ID_ATEND_TERM    INTEGER NOT NULL,
  TIPO             CHAR(1) NOT NULL,
  MOMENTO          TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  SIGLA_SENHA      VARCHAR(2),
  NUMERO_SENHA     INTEGER,
  PREFERENCIAL     INTEGER,
  NOME_TERMINAL    VARCHAR(50),
  ID_TRANSACAO     BIGINT NOT NULL,
  CONSTRAINT PK_ATEND_CHAMADA PRIMARY KEY (ID_ATEND_CHAMADA),
  CONSTRAINT FK_ATEND_CHAMADA_SENHA FOREIGN KEY (ID_ATEND_SENHA)
    REFERENCES ATEND_SENHA (ID_ATEND_SENHA) ON DELETE CASCADE,
  CONSTRAINT CHK_ATEND_CHAMADA_TIPO CHECK (TIPO IN ('C', 'R'))
);

-- The latest calls of the day, newest first, without walking older days.
CREATE DESCENDING INDEX IDX_ATEND_CHAMADA_MOMENTO ON ATEND_CHAMADA (MOMENTO);

SET TERM ^ ;

/*
  The counter name shown and spoken for a terminal: its display name, else its description,
  else Terminal and its key.
*/
CREATE OR ALTER PROCEDURE SP_NOME_TERMINAL (ID_TERMINAL INTEGER)
RETURNS (NOME VARCHAR(50))
AS
BEGIN
  NOME = NULL;
  SELECT COALESCE(NULLIF(TRIM(T.NOME_EXIBICAO), ''), NULLIF(TRIM(T.DESCRICAO), ''))
    FROM ATEND_TERMINAL T
   WHERE T.ID_ATEND_TERM = :ID_TERMINAL
    INTO :NOME;
  NOME = COALESCE(NOME, 'Terminal ' || ID_TERMINAL);
  SUSPEND;
END^

/*
  Writes one row of the call log for ticket ID_SENHA at terminal ID_TERMINAL and posts
  QIR_CHAMADA. Runs inside the caller transaction.
*/
CREATE OR ALTER PROCEDURE SP_REGISTRA_CHAMADA (ID_SENHA INTEGER, ID_TERMINAL INTEGER, TIPO CHAR(1))
AS
DECLARE VARIABLE V_NOME VARCHAR(50);
BEGIN
  SELECT NOME FROM SP_NOME_TERMINAL(:ID_TERMINAL) INTO :V_NOME;
  INSERT INTO ATEND_CHAMADA (ID_ATEND_CHAMADA, ID_ATEND_SENHA, ID_ATEND_TERM, TIPO, MOMENTO, SIGLA_SENHA,
                             NUMERO_SENHA, PREFERENCIAL, NOME_TERMINAL, ID_TRANSACAO)
  SELECT NEXT VALUE FOR GEN_ID_ATEND_CHAMADA, S.ID_ATEND_SENHA, :ID_TERMINAL, :TIPO, CURRENT_TIMESTAMP,
         S.SIGLA_SENHA, S.NUMERO_SENHA, S.PREFERENCIAL, :V_NOME, CURRENT_TRANSACTION
    FROM ATEND_SENHA S
   WHERE S.ID_ATEND_SENHA = :ID_SENHA;
  POST_EVENT 'QIR_CHAMADA';
END^

/*
  A ticket given to a terminal (no terminal before, one now) has been called: logged here, in the
  transaction of the call. SP_CHAMASENHA hands a ticket back in the same transaction when it cannot
  count the call; such a call never happened, and its row goes. Any change to the waiting list or
  to a ticket in hand posts QIR_FILA.
*/
CREATE OR ALTER TRIGGER ATEND_SENHA_AIUD_PAINEL FOR ATEND_SENHA
ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 10
AS
BEGIN
  IF (UPDATING) THEN
  BEGIN
    IF (OLD.ID_ATEND_TERM IS NULL AND NEW.ID_ATEND_TERM IS NOT NULL) THEN
      EXECUTE PROCEDURE SP_REGISTRA_CHAMADA (NEW.ID_ATEND_SENHA, NEW.ID_ATEND_TERM, 'C');
    ELSE IF (OLD.ID_ATEND_TERM IS NOT NULL AND NEW.ID_ATEND_TERM IS NULL) THEN
      DELETE FROM ATEND_CHAMADA C
       WHERE C.ID_ATEND_SENHA = OLD.ID_ATEND_SENHA
         AND C.TIPO = 'C'
         AND C.ID_TRANSACAO = CURRENT_TRANSACTION;
    IF (OLD.ID_ATEND_TERM IS DISTINCT FROM NEW.ID_ATEND_TERM
        OR OLD.STATUS IS DISTINCT FROM NEW.STATUS
        OR OLD.DATA_SENHA IS DISTINCT FROM NEW.DATA_SENHA) THEN
      POST_EVENT 'QIR_FILA';
  END
  ELSE
    POST_EVENT 'QIR_FILA';
END^

/*
  SP_LIMITE_RECHAMADAS: how many times a ticket may be called again, from the configuration store
  (machine #CONFIG_SISTEMA#, identifier PAINEL, parameter LIMITE_RECHAMADAS). Missing, not a whole
  number or negative gives 3. 0 allows none.
*/
CREATE OR ALTER PROCEDURE SP_LIMITE_RECHAMADAS
RETURNS (LIMITE INTEGER)
AS
DECLARE VARIABLE V_TEXTO VARCHAR(1000);
BEGIN
  LIMITE = 3;
  SELECT FIRST 1 C.CONTEUDO
    FROM CONFIGURACAO C
   WHERE C.MAQUINA = '#CONFIG_SISTEMA#' AND C.IDENTIFICADOR = 'PAINEL' AND C.PARAMETRO = 'LIMITE_RECHAMADAS'
    INTO :V_TEXTO;
  IF (V_TEXTO IS NOT NULL) THEN
  BEGIN
    LIMITE = CAST(TRIM(V_TEXTO) AS INTEGER);
    WHEN ANY DO
      LIMITE = 3;
  END
  IF (LIMITE IS NULL OR LIMITE < 0) THEN
    LIMITE = 3;
  SUSPEND;
END^

/*
  SP_RECHAMASENHA: calls again the ticket ID_SENHA that terminal ID_TERMINAL holds, called and not
  yet in attendance. Never changes the ticket. RESULTADO:
    R recalled: logged and announced; RECHAMADAS is now the number of recalls of the ticket.
    L the limit is reached: nothing done; RECHAMADAS recalls were made already.
    N the terminal holds no such ticket (another terminal, not called, started or finished).
    O another recall of the same ticket is being written now: try again.
  LIMITE: the recalls allowed per ticket (SP_LIMITE_RECHAMADAS).
*/
CREATE OR ALTER PROCEDURE SP_RECHAMASENHA (ID_SENHA INTEGER, ID_TERMINAL INTEGER)
RETURNS (RESULTADO CHAR(1), RECHAMADAS INTEGER, LIMITE INTEGER)
AS
DECLARE VARIABLE V_SENHA INTEGER;
BEGIN
  RESULTADO = 'N';
  RECHAMADAS = 0;
  SELECT LIMITE FROM SP_LIMITE_RECHAMADAS INTO :LIMITE;

  -- The lock makes two recalls of one ticket at once count one after the other.
  BEGIN
    V_SENHA = NULL;
    SELECT S.ID_ATEND_SENHA
      FROM ATEND_SENHA S
     WHERE S.ID_ATEND_SENHA = :ID_SENHA
       AND S.ID_ATEND_TERM = :ID_TERMINAL
       AND S.STATUS = 'A'
      WITH LOCK
      INTO :V_SENHA;
    WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT DO
      RESULTADO = 'O';
  END
  IF (RESULTADO = 'O' OR V_SENHA IS NULL) THEN
  BEGIN
    SUSPEND;
    EXIT;
  END

  SELECT COUNT(*) FROM ATEND_CHAMADA C WHERE C.ID_ATEND_SENHA = :ID_SENHA AND C.TIPO = 'R'
    INTO :RECHAMADAS;
  IF (RECHAMADAS >= LIMITE) THEN
    RESULTADO = 'L';
  ELSE
  BEGIN
    EXECUTE PROCEDURE SP_REGISTRA_CHAMADA (:ID_SENHA, :ID_TERMINAL, 'R');
    RECHAMADAS = RECHAMADAS + 1;
    RESULTADO = 'R';
  END
  SUSPEND;
END^

SET TERM ; ^
