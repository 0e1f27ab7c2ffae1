#pragma once
// The installer's work on the database `realmedia`: Step 3 drops and builds it with its four
// tables, Step 4 enters the web application's administrator. Both talk to the local server on
// "localhost", port 3306, only through cMysql. Each function's database work, all of it together,
// ends within sql::kProgramWaitSeconds; a step cut off raises cMysqlError or fails the connection
// like any other failure.
#include <string>
#include <vector>

// The statements that create the tables realmediadatabase, user, active_connection and
// live_connection, in that order.
const std::vector<std::string>& RealmediaTableStatements();

// Drops any database `realmedia`, creates it afresh and creates its four tables, connecting as
// `user` with `password`. False when a connection fails (cMysql has told the user); a statement
// the server refuses raises cMysqlError and the statements after it are not sent.
bool CreateRealmediaDatabase(const std::string& user, const std::string& password);

// What Step 4 takes from its boxes.
struct AdministratorAccount {
    std::string login;  // already without blanks at its ends
    std::string password;
    std::string username;
    std::string email;
};

// Inserts the administrator's row into `user` of `realmedia`, connecting as `dbUser`. False when
// the connection fails (cMysql has told the user); a refused statement raises cMysqlError.
bool InsertAdministrator(const std::string& dbUser, const std::string& dbPassword,
                         const AdministratorAccount& account);
