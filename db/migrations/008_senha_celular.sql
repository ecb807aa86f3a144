/*
  008: the private link of a ticket, followed on the customer's phone.
  TOKEN_SENHA holds 128 random bits from the operating system's source as 32 lower-case
  hexadecimal digits, written by the kiosk in the ticket's own INSERT. It is never derived from the
  key or the number, so the link of one ticket tells nothing about another's. The unique index is
  both the guard against a repeated token and the lookup of the public page; tickets issued before
  this migration (or written by other paths) have none and no page.
*/
ALTER TABLE ATEND_SENHA ADD TOKEN_SENHA VARCHAR(32) CHARACTER SET ASCII;

CREATE UNIQUE INDEX UNQ_ATEND_SENHA_TOKEN ON ATEND_SENHA (TOKEN_SENHA);
