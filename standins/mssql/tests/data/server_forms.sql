-- A small install script in the forms the server's own scripts use: constraints switched
-- off while children load before their parents, keys of uniqueidentifiers written in lower
-- case and braces, fixed-length texts, texts joined with '+', messages, and statements the
-- server reports an error for while the script goes on.
SET NOCOUNT ON
GO
IF db_name() <> 'master' RAISERROR('Run this script on the server, not in a database.', 0, 1)
PRINT 'Creating the database on ' + CAST(SERVERPROPERTY('ProductVersion') AS nvarchar(20))
GO
CREATE DATABASE FormsShop
GO
USE FormsShop
GO
/* Tables
   /* nested comments close where the server closes them */ */
CREATE TABLE dbo.Customers (
    CustomerID uniqueidentifier NOT NULL CONSTRAINT PK_Customers PRIMARY KEY,
    Code char(5) NOT NULL CONSTRAINT UQ_Customers_Code UNIQUE,
    FirstName nvarchar(20) NULL,
    LastName nvarchar(20) NOT NULL,
    Country nchar(3) NULL
)
CREATE TABLE dbo.Orders (
    OrderID int NOT NULL CONSTRAINT PK_Orders PRIMARY KEY,
    CustomerID uniqueidentifier NOT NULL
        CONSTRAINT FK_Orders_Customers REFERENCES dbo.Customers (CustomerID),
    Quantity smallint NOT NULL CONSTRAINT CK_Orders_Quantity CHECK (Quantity > 0),
    Flags varbinary(4) NULL
)
GO
ALTER TABLE dbo.Orders NOCHECK CONSTRAINT ALL
GO
-- Orders first: their customers come later.
INSERT INTO dbo.Orders VALUES (1, '{6f9619ff-8b86-d011-b42d-00c04fc964ff}', 3, 0xf)
INSERT INTO dbo.Orders VALUES (2, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 1, 0x0102)
INSERT INTO dbo.Orders VALUES (3, '{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}', 0, NULL)
GO
INSERT INTO dbo.Customers VALUES ('6F9619FF-8B86-D011-B42D-00C04FC964FF', 'ALF', N'Maria', N'Anders', N'DE')
INSERT INTO dbo.Customers VALUES ('{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}', 'BON ', NULL, N'Lebihan', N'FR')
-- The same key in another spelling, and a name too long: each ends only its statement.
INSERT INTO dbo.Customers VALUES ('{6F9619FF-8b86-d011-b42d-00c04fc964ff}', 'DUP', N'Twice', N'Anders', NULL)
INSERT INTO dbo.Customers VALUES ('12345678-9abc-def0-1234-56789abcdef0', 'LONG', N'A first name longer than twenty', N'X', NULL)
INSERT INTO dbo.Customers VALUES ('{12345678-9abc-def0-1234-56789abcdef0}', 'CHO', N'Yang', N'Wang', N'CN')
GO
ALTER TABLE dbo.Orders CHECK CONSTRAINT ALL
GO
-- Order 3 breaks the check: switched on again it stays, and a check of every row fails.
ALTER TABLE dbo.Orders WITH CHECK CHECK CONSTRAINT CK_Orders_Quantity
GO
UPDATE dbo.Orders SET Quantity = 2 WHERE OrderID = 3
ALTER TABLE dbo.Orders WITH CHECK CHECK CONSTRAINT ALL
GO
CREATE VIEW dbo.CustomerNames AS
SELECT CustomerID, LastName + N', ' + ISNULL(FirstName, N'(none)') AS FullName,
       CASE WHEN Country = N'DE' THEN N'home' ELSE N'abroad' END AS Market
FROM dbo.Customers
GO
CREATE PROCEDURE dbo.CountOrders AS
BEGIN
    SELECT COUNT(*) FROM dbo.Orders
END
GO
CHECKPOINT
UPDATE STATISTICS dbo.Orders
RAISERROR('Loaded %d customers.', 10, 1)
GO
-- Constraints without names get the server's names.
CREATE TABLE dbo.Shipments (
    ShipmentID int NOT NULL PRIMARY KEY,
    OrderID int NOT NULL REFERENCES dbo.Orders (OrderID),
    Shipped datetime NOT NULL DEFAULT getdate(),
    Quantity smallint NOT NULL CHECK (Quantity > 0),
    Note nvarchar(40) NULL
)
GO
-- Variables of one batch, set by DECLARE, SELECT and SET, keep their declared types.
DECLARE @since datetime = '2024-01-31 08:00', @qty smallint, @first nvarchar(20), @missing int
SELECT @qty = Quantity FROM dbo.Orders ORDER BY OrderID
SELECT @missing = OrderID FROM dbo.Orders WHERE OrderID > 100
SET @first = (SELECT FirstName FROM dbo.Customers WHERE Code = 'ALF')
INSERT INTO dbo.Shipments VALUES (1, 1, @since, @qty, @first + N' ' + ISNULL(CAST(@missing AS nvarchar(10)), N'-'))
SET @since = '20240201'
INSERT INTO dbo.Shipments (ShipmentID, OrderID, Shipped, Quantity) VALUES (2, 2, @since, '12')
GO
-- The variables ended with their batch: this one is not run.
INSERT INTO dbo.Shipments VALUES (3, 3, @since, 1, NULL)
GO
-- '+' between text columns joins them.
CREATE VIEW dbo.CustomerCodes AS
SELECT CustomerID, FirstName + LastName AS Joined, Code + Country AS CodeCountry FROM dbo.Customers
GO
