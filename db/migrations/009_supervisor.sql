/*
  009: what a supervisor does from the manager's pages, and its trail.
  - STATUS X: a waiting ticket cancelled by a supervisor. Never called, not counted as served.
  - ATEND_AUDITORIA: one row per supervisor action: when, the user (UC_USUARIOS.UCIDUSER), the action
    (CANCELA, MOVE), the ticket and a detail (for a move: the letters of the new queue).
  - SP_CANCELASENHA. A move is SP_TRANSFERESENHA with no terminal, plus its row here.
*/

CREATE SEQUENCE GEN_ID_ATEND_AUDITORIA;

CREATE TABLE ATEND_AUDITORIA (
  ID_ATEND_AUDITORIA INTEGER NOT NULL,
  MOMENTO            TIMESTAMP DEFAULT CURRENT_TIMESTAMP NOT NULL,
  ID_USUARIO         INTEGER NOT NULL,
  ACAO               VARCHAR(20) NOT NULL,
  ID_ATEND_SENHA     INTEGER,
  DETALHE            VARCHAR(200),
  CONSTRAINT PK_ATEND_AUDITORIA PRIMARY KEY (ID_ATEND_AUDITORIA)
);

CREATE INDEX IDX_ATEND_AUDITORIA_MOMENTO ON ATEND_AUDITORIA (MOMENTO);

SET TERM ^ ;

/*
  SP_CANCELASENHA: cancels ticket ID_SENHA while it waits (no terminal has it), for user
  ID_USUARIO, and logs it in the same transaction. RESULTADO:
    C cancelled.
    N no such waiting ticket (a terminal called it meanwhile, it was cancelled or moved...).
    O another change of the ticket is being written now: try again.
  A compare-and-set like SP_CHAMASENHA: of a call and a cancellation of one waiting ticket at the
  same moment, exactly one takes effect.
*/
CREATE OR ALTER PROCEDURE SP_CANCELASENHA (ID_SENHA INTEGER, ID_USUARIO INTEGER)
RETURNS (RESULTADO CHAR(1))
AS
DECLARE VARIABLE V_FEITA SMALLINT = 0;
BEGIN
  RESULTADO = 'N';
  BEGIN
    UPDATE ATEND_SENHA S
       SET S.STATUS = 'X'
     WHERE S.ID_ATEND_SENHA = :ID_SENHA AND S.ID_ATEND_TERM IS NULL AND S.STATUS = 'A';
    V_FEITA = ROW_COUNT;
    WHEN GDSCODE UPDATE_CONFLICT, GDSCODE DEADLOCK, GDSCODE LOCK_CONFLICT DO
      RESULTADO = 'O';
  END
  IF (V_FEITA = 1) THEN
  BEGIN
    INSERT INTO ATEND_AUDITORIA (ID_ATEND_AUDITORIA, MOMENTO, ID_USUARIO, ACAO, ID_ATEND_SENHA)
    VALUES (NEXT VALUE FOR GEN_ID_ATEND_AUDITORIA, CURRENT_TIMESTAMP, :ID_USUARIO, 'CANCELA', :ID_SENHA);
    RESULTADO = 'C';
  END
  SUSPEND;
END^

SET TERM ; ^
