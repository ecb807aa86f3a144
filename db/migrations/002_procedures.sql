/*
  002: procedures and triggers the programs rely on.
  Inside the SET TERM blocks the terminator is the caret, so no caret may appear in a comment or
  a literal there, and outside them no semicolon. No apostrophes inside comments either.
*/

SET TERM ^ ;

/*
  GERACODIGO: the value of a generator after adding INCREMENTO (0 reads the current value).
  The name is looked up among the user generators first, so only a real generator name ever
  reaches the dynamic statement, and it goes there as a quoted identifier taken from the catalog.
*/
CREATE OR ALTER PROCEDURE GERACODIGO (NOME VARCHAR(63), INCREMENTO INTEGER)
RETURNS (NOVO BIGINT)
AS
DECLARE VARIABLE V_GENERATOR VARCHAR(63);
BEGIN
  SELECT TRIM(G.RDB$GENERATOR_NAME)
    FROM RDB$GENERATORS G
   WHERE G.RDB$GENERATOR_NAME = UPPER(TRIM(:NOME))
     AND COALESCE(G.RDB$SYSTEM_FLAG, 0) = 0
    INTO :V_GENERATOR;

  IF (V_GENERATOR IS NULL) THEN
    EXCEPTION E_GENERATOR_INEXISTENTE USING (COALESCE(TRIM(NOME), ''));

  EXECUTE STATEMENT
    'SELECT GEN_ID("' || REPLACE(V_GENERATOR, '"', '""') || '", ' ||
    CAST(COALESCE(INCREMENTO, 0) AS VARCHAR(11)) || ') FROM RDB$DATABASE'
    INTO :NOVO;
  SUSPEND;
END^

/*
  SP_NUMERO_SENHA: next ticket number for letters SIGLA (NULL and empty count as one group) on
  day DATA, counted from 1 by the counter row of ATEND_SENHA_CONTADOR.
  Called in the ticket insert transaction: the counter row stays locked until that transaction
  ends, so a concurrent insert of the same letters and day waits for it. The update conflict it
  then meets is handled here by trying again (bounded), which under read committed sees the
  number the other ticket committed: kiosks queue on the row instead of failing. Only the
  failing statement is undone by the handler, never earlier work of the ticket.
  PEDIDO, when given, is a number chosen by the caller: it is kept, and the counter is raised to
  it so that later numbers do not collide with it.
  Meant for read committed transactions, as the programs use. Under snapshot isolation the
  counter row created by a concurrent first ticket of the day is invisible, and the insert ends
  in E_NUMERO_SENHA (a new transaction succeeds), never in a repeated number.
*/
CREATE OR ALTER PROCEDURE SP_NUMERO_SENHA (SIGLA VARCHAR(2), DATA DATE, PEDIDO INTEGER)
RETURNS (NUMERO INTEGER)
AS
DECLARE VARIABLE V_SIGLA VARCHAR(2);
DECLARE VARIABLE V_TENTATIVAS INTEGER = 0;
BEGIN
  V_SIGLA = COALESCE(SIGLA, '');
  NUMERO = NULL;

  WHILE (NUMERO IS NULL AND V_TENTATIVAS < 50) DO
  BEGIN
    V_TENTATIVAS = V_TENTATIVAS + 1;
    BEGIN
      UPDATE ATEND_SENHA_CONTADOR C
         SET C.ULTIMO_NUMERO = IIF(:PEDIDO IS NULL, C.ULTIMO_NUMERO + 1,
                                   MAXVALUE(C.ULTIMO_NUMERO, :PEDIDO))
       WHERE C.SIGLA = :V_SIGLA AND C.DATA_SENHA = :DATA
      RETURNING C.ULTIMO_NUMERO INTO :NUMERO;
      IF (ROW_COUNT = 0) THEN
      BEGIN
        INSERT INTO ATEND_SENHA_CONTADOR (SIGLA, DATA_SENHA, ULTIMO_NUMERO)
        VALUES (:V_SIGLA, :DATA, COALESCE(:PEDIDO, 1));
        NUMERO = COALESCE(PEDIDO, 1);
      END
      WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT,
           GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE NO_DUP DO
        NUMERO = NULL;
    END
  END

  IF (NUMERO IS NULL) THEN
    EXCEPTION E_NUMERO_SENHA USING (V_SIGLA, DATA);

  IF (PEDIDO IS NOT NULL) THEN
    NUMERO = PEDIDO;
END^

/*
  A new ticket gets its number and issue time here. The kiosk inserts both as NULL and reads
  them back right after the insert. A positive number given by the insert is kept. A missing
  date becomes the server date.
*/
CREATE OR ALTER TRIGGER ATEND_SENHA_BI FOR ATEND_SENHA
ACTIVE BEFORE INSERT POSITION 0
AS
DECLARE VARIABLE V_PEDIDO INTEGER;
BEGIN
  IF (NEW.DATA_SENHA IS NULL) THEN
    NEW.DATA_SENHA = CURRENT_DATE;
  IF (NEW.HORA_SENHA IS NULL) THEN
    NEW.HORA_SENHA = CURRENT_TIME;

  V_PEDIDO = IIF(NEW.NUMERO_SENHA > 0, NEW.NUMERO_SENHA, NULL);
  EXECUTE PROCEDURE SP_NUMERO_SENHA (NEW.SIGLA_SENHA, NEW.DATA_SENHA, :V_PEDIDO)
    RETURNING_VALUES NEW.NUMERO_SENHA;
END^

/*
  SP_CHAMASENHA: gives the waiting ticket ID_SENHA (STATUS A, no terminal) to terminal
  ID_TERMINAL and returns one row with its key, letters, number and preferential flag. A ticket
  that is no longer waiting, a missing terminal key, or a ticket another terminal is calling at
  the same moment (update conflict, deadlock or lock conflict) returns no row and leaves the
  ticket as it was, so exactly one terminal gets each ticket and a ticket is never given away
  without its caller hearing of it.

  Attendance counter rule: CONTADOR_ATENDIMENTO of ATEND_TIPO counts the normal tickets called
  since the last preferential one, so its sum over every type (active or not) is the current
  run of normal calls. A normal call (PREFERENCIAL 0) adds 1 to the counter of the ticket type
  (found by the letters when the ticket has no type key). Any other call resets every counter to 0, the
  same reading of the flag as the ratio rule of the terminals (only 0 is normal).

  A handled error in PSQL undoes only the failing statement, so each step below is a single
  statement, and when the counter cannot be written the ticket is handed back explicitly.
*/
CREATE OR ALTER PROCEDURE SP_CHAMASENHA (ID_SENHA INTEGER, ID_TERMINAL INTEGER)
RETURNS (ID_ATENDIMENTO INTEGER, SIGLA VARCHAR(2), NUMERO INTEGER, PREF INTEGER)
AS
DECLARE VARIABLE V_TIPO INTEGER;
DECLARE VARIABLE V_CHAMADA SMALLINT = 0;
DECLARE VARIABLE V_CONTADO SMALLINT = 0;
DECLARE VARIABLE V_TENTATIVAS SMALLINT = 0;
BEGIN
  IF (ID_SENHA IS NULL OR ID_TERMINAL IS NULL OR ID_TERMINAL <= 0) THEN
    EXIT;

  BEGIN
    UPDATE ATEND_SENHA S
       SET S.ID_ATEND_TERM = :ID_TERMINAL
     WHERE S.ID_ATEND_SENHA = :ID_SENHA
       AND S.ID_ATEND_TERM IS NULL
       AND S.STATUS = 'A'
    RETURNING S.ID_ATEND_SENHA, S.SIGLA_SENHA, S.NUMERO_SENHA, S.PREFERENCIAL, S.ID_ATEND_TIPO
         INTO :ID_ATENDIMENTO, :SIGLA, :NUMERO, :PREF, :V_TIPO;
    V_CHAMADA = ROW_COUNT;
    WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT DO
      V_CHAMADA = 0;
  END
  IF (V_CHAMADA <> 1) THEN
    EXIT;

  IF (PREF IS NOT DISTINCT FROM 0 AND V_TIPO IS NULL) THEN
    SELECT FIRST 1 T.ID_ATEND_TIPO
      FROM ATEND_TIPO T
     WHERE T.SIGLA = :SIGLA
     ORDER BY IIF(T.SITUACAO = 'A', 0, 1), T.ID_ATEND_TIPO
      INTO :V_TIPO;

  -- Another call that changed the counters has committed: read committed sees its values on
  -- the next attempt.
  WHILE (V_CONTADO = 0 AND V_TENTATIVAS < 3) DO
  BEGIN
    V_TENTATIVAS = V_TENTATIVAS + 1;
    BEGIN
      IF (PREF IS NOT DISTINCT FROM 0) THEN
        UPDATE ATEND_TIPO T
           SET T.CONTADOR_ATENDIMENTO = T.CONTADOR_ATENDIMENTO + 1
         WHERE T.ID_ATEND_TIPO = :V_TIPO;
      ELSE
        UPDATE ATEND_TIPO T
           SET T.CONTADOR_ATENDIMENTO = 0
         WHERE T.CONTADOR_ATENDIMENTO <> 0;
      V_CONTADO = 1;
      WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT DO
        V_CONTADO = 0;
    END
  END

  IF (V_CONTADO = 0) THEN
  BEGIN
    -- This transaction holds the ticket row, so handing it back cannot conflict.
    UPDATE ATEND_SENHA S
       SET S.ID_ATEND_TERM = NULL
     WHERE S.ID_ATEND_SENHA = :ID_SENHA;
    EXIT;
  END

  SUSPEND;
END^

/*
  SP_SEMAFORO: one holder per TIPO across machines.
    OPERACAO 1 (take): free, held by COMPUTADOR itself, or held longer than the timeout by
      another (stale) gives RETORNO 1 and records COMPUTADOR with the server time. Held by another
      gives 0, also when another machine wins a simultaneous take.
    OPERACAO 0 (release): held by COMPUTADOR gives 0 and frees it. Free, or held by another,
      gives X (nothing to release).
  The stale timeout lives only in V_TIMEOUT_SEGUNDOS below.
*/
CREATE OR ALTER PROCEDURE SP_SEMAFORO (OPERACAO VARCHAR(1), COMPUTADOR VARCHAR(100), TIPO VARCHAR(20))
RETURNS (RETORNO VARCHAR(1))
AS
DECLARE VARIABLE V_TIMEOUT_SEGUNDOS INTEGER = 60;
DECLARE VARIABLE V_AGORA TIMESTAMP;
BEGIN
  V_AGORA = CURRENT_TIMESTAMP;

  IF (OPERACAO = '1') THEN
  BEGIN
    RETORNO = '0';
    BEGIN
      UPDATE SEMAFORO S
         SET S.COMPUTADOR = :COMPUTADOR, S.MOMENTO = :V_AGORA
       WHERE S.TIPO = :TIPO
         AND (S.COMPUTADOR = :COMPUTADOR
              OR S.MOMENTO < DATEADD(SECOND, -:V_TIMEOUT_SEGUNDOS, :V_AGORA));
      IF (ROW_COUNT > 0) THEN
        RETORNO = '1';
      ELSE IF (NOT EXISTS (SELECT 1 FROM SEMAFORO S WHERE S.TIPO = :TIPO)) THEN
      BEGIN
        INSERT INTO SEMAFORO (TIPO, COMPUTADOR, MOMENTO) VALUES (:TIPO, :COMPUTADOR, :V_AGORA);
        RETORNO = '1';
      END
      WHEN GDSCODE UNIQUE_KEY_VIOLATION, GDSCODE NO_DUP, GDSCODE UPDATE_CONFLICT,
           GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT DO
        RETORNO = '0';
    END
  END
  ELSE IF (OPERACAO = '0') THEN
  BEGIN
    RETORNO = 'X';
    BEGIN
      DELETE FROM SEMAFORO S
       WHERE S.TIPO = :TIPO AND S.COMPUTADOR = :COMPUTADOR;
      IF (ROW_COUNT > 0) THEN
        RETORNO = '0';
      -- A stale takeover by another machine is running: nothing of ours to release.
      WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT DO
        RETORNO = 'X';
    END
  END
  ELSE
    EXCEPTION E_SEMAFORO_OPERACAO USING (COALESCE(OPERACAO, 'NULL'));

  SUSPEND;
END^

SET TERM ; ^
