/*
  Login of the office's users to qir-web (and later to the attendant's window): an Argon2id hash
  of the password in the text form of libsodium (crypto_pwhash_str, at most 127 characters). NULL:
  the user has no password and cannot log in. The old UCPASSWORD column is left as it was.
*/
ALTER TABLE UC_USUARIOS ADD UCSENHA_HASH VARCHAR(128);

-- Logins are looked up exactly as typed; the index already on UCLOGIN serves the lookup.
