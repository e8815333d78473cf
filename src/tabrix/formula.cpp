// Reading a formula's text into its tree of nodes.
#include "tabrix/formula.h"

#include <algorithm>
#include <string>

#include "tabrix/functions.h"
#include "tabrix/lexer.h"

namespace tabrix {
namespace {

// Recursive descent over the tokens: comparison, joining, expression, term,
// power, sign, primary.
class FormulaReader {
public:
    // Reads one token ahead: each reading method starts with token_ on the first token of its part
    // and leaves it on the first one after.
    explicit FormulaReader(const Text& text) : lexer_(text) { Advance(); }

    // Tokens left over after a complete comparison refuse the whole text. The tree is moved out at
    // the end, so a reader serves for one call only.
    Formula Read() {
        if (token_.kind == Token::End) Refuse("είναι κενός"_t);
        formula_.root = Comparison();
        if (token_.kind != Token::End) Unexpected();
        return std::move(formula_);
    }

private:
    // One level deeper while it lives: parentheses, calls and signs; refused
    // beyond kMaxNesting, so that no text can run the reading or the
    // working out of a formula out of stack.
    class Deeper {
    public:
        // When this throws, the destructor does not run and the count stays one too high; that
        // does no harm, as ParseFormula makes a new reader for each text.
        explicit Deeper(int& depth) : depth_(depth) {
            if (++depth_ > kMaxNesting) {
                throw SyntaxError{"Λάθος τύπος: πάνω από "_t + std::to_string(kMaxNesting) +
                                      " επίπεδα παρενθέσεων, συναρτήσεων και προσήμων"_t,
                                  true};
            }
        }
        ~Deeper() { --depth_; }
        Deeper(const Deeper&) = delete;
        Deeper& operator=(const Deeper&) = delete;

    private:
        int& depth_;
    };

    void Advance() { token_ = lexer_.Next(); }

    // The end has no text to quote, so it gets its own message. Being noreturn, this relies on
    // Refuse and RefuseAt never coming back.
    [[noreturn]] void Unexpected() const {
        if (token_.kind == Token::End) Refuse("τελειώνει απότομα"_t);
        RefuseAt(token_.kind == Token::Text ? "\"" + token_.text + "\"" : token_.text, token_.at);
    }

    bool AtOperator(char a, char b) const {
        return token_.kind == Token::Operator && (token_.text[0] == a || token_.text[0] == b);
    }

    // Gives an index, not a pointer, because the vector may move its nodes as it grows. Operands
    // are added before the node that uses them, so their indices are smaller than its own.
    int Add(Node node) {
        formula_.nodes.push_back(std::move(node));
        return int(formula_.nodes.size() - 1);
    }

    int Binary(Node::Kind kind, int left, int right) { return Add(Node{kind, 0, {}, {}, {left, right}}); }

    // Two joinings and at most one comparison between them.
    int Comparison() {
        const int left = Joining();
        // There is no loop here: in A1<B1<C1 the second "<" is left over and refused by the
        // caller, while (A1<B1)<C1 is read.
        if (token_.kind != Token::Compare) return left;
        static const std::pair<const char*, Node::Kind> kinds[] = {
            {"=", Node::Equal}, {"<>", Node::NotEqual}, {"<", Node::Less},
            {">", Node::Greater}, {"<=", Node::LessEqual}, {">=", Node::GreaterEqual},
        };
        Node::Kind kind = Node::Equal;
        for (const auto& [text, k] : kinds)
            if (token_.text == text) kind = k;
        Advance();
        return Binary(kind, left, Joining());
    }

    // Operands of one level joined by its two operators, from the left.
    int Chain(int (FormulaReader::*operand)(), char first, Node::Kind firstKind, char second,
              Node::Kind secondKind) {
        int left = (this->*operand)();
        while (AtOperator(first, second)) {
            // Taken before Advance replaces token_. The result so far becomes the left operand
            // each time, so 8-3-2 is (8-3)-2, which is 3.
            const Node::Kind kind = token_.text[0] == first ? firstKind : secondKind;
            Advance();
            left = Binary(kind, left, (this->*operand)());
        }
        return left;
    }

    int Joining() { return Chain(&FormulaReader::Expression, '&', Node::Join, '&', Node::Join); }
    int Expression() { return Chain(&FormulaReader::Term, '+', Node::Add, '-', Node::Subtract); }
    int Term() { return Chain(&FormulaReader::Powers, '*', Node::Multiply, '/', Node::Divide); }
    // Its operands are signed, so the exponent in 2^-3 needs no parentheses and a leading minus
    // belongs to the base.
    int Powers() { return Chain(&FormulaReader::Signed, '^', Node::Power, '^', Node::Power); }

    int Signed() {
        if (!AtOperator('+', '-')) return Primary();
        // Each sign calls Signed again, so a run of signs counts towards the nesting too: 100 are
        // read, the 101st is refused. A plus adds no node.
        const Deeper deeper(depth_);
        const bool minus = token_.text[0] == '-';
        Advance();
        const int operand = Signed();
        return minus ? Add(Node{Node::Negate, 0, {}, {}, {operand}}) : operand;
    }

    int Primary() {
        // A copy, since Advance overwrites token_ before the node is made.
        const Token t = token_;
        switch (t.kind) {
            case Token::Number:
                Advance();
                return Add(Node{Node::Number, t.number, {}, {}, {}});
            case Token::Text:
                Advance();
                return Add(Node{Node::Text, 0, {}, {}, {}, t.text});
            case Token::Deleted:
                Advance();
                return Add(Node{Node::Deleted, 0, {}, {}, {}});
            case Token::Reference:
                Advance();
                // Argument takes the ranges of functions itself, so a colon met here follows a
                // cell inside an expression or outside any call.
                if (token_.kind == Token::Colon) Refuse("μια περιοχή όπως A1:A9 μπαίνει σε συνάρτηση, π.χ. SUM(A1:A9)"_t);
                return Add(Node{Node::Reference, 0, t.address, t.address, {}});
            case Token::Name:
                return Call();
            case Token::Open: {
                const Deeper deeper(depth_);
                Advance();
                const int inner = Comparison();
                Close();
                return inner;
            }
            default:
                Unexpected();
        }
    }

    void Close() {
        if (token_.kind != Token::Close) {
            if (token_.kind == Token::End) Refuse("λείπει μια )"_t);
            Unexpected();
        }
        Advance();
    }

    // A function of its arguments in parentheses, separated by "," or ";".
    int Call() {
        const Deeper deeper(depth_);
        const Text name = token_.text;
        const Function* f = FunctionNamed(name);
        if (!f) Refuse("άγνωστο όνομα "_t + name + " (οι συναρτήσεις είναι στη βοήθεια, H)"_t);
        Advance();
        if (token_.kind != Token::Open) Refuse("η "_t + name + " θέλει ορίσματα σε παρενθέσεις, π.χ. "_t + name + "(A1:A9)");
        Advance();
        Node node{f->kind, 0, {}, {}, {}};
        // Lets a function without arguments have empty parentheses. Anything written in them is
        // still read as an argument, so that the count below refuses it with a message naming the
        // function.
        if (f->most > 0 || token_.kind != Token::Close) {
            node.operands.push_back(Argument(*f));
            while (token_.kind == Token::Separator) {
                Advance();
                node.operands.push_back(Argument(*f));
            }
        }
        // The evaluation takes operands by index without checking how many there are, so it
        // depends on this count.
        if (node.operands.size() < f->fewest || node.operands.size() > f->most)
            Refuse("η "_t + name + " δέχεται "_t + ArgumentCount(*f));
        Close();
        return Add(std::move(node));
    }

    int Argument(const Function& f) {
        // Comes before the test for cells so that functions of ranges accept a deleted reference
        // as well; NoDeleted looks for such a node when pairs of ranges are worked out.
        if (token_.kind == Token::Deleted) return Primary();
        if (token_.kind != Token::Reference) {
            if (f.arguments == Function::Areas) Refuse("η "_t + f.name + " θέλει κελιά ή περιοχές, π.χ. A1:A9"_t);
            return Comparison();
        }
        // The position just after the reference, as token_ is already read. In SUM(A1*2) the "*"
        // shows that no range follows, so the lexer goes back here, A1 becomes the current token
        // again and Comparison reads the whole product.
        const size_t mark = lexer_.Position();
        const Token first = token_;
        Advance();
        if (token_.kind != Token::Colon) {
            // One cell becomes a range of one by one, so SameShape and AllValues treat it like any
            // other.
            if (f.arguments == Function::Areas) return Add(Node{Node::Range, 0, first.address, first.address, {}});
            lexer_.Rewind(mark);  // a cell that starts an expression: read it again
            token_ = first;
            return Comparison();
        }
        if (f.arguments == Function::Values) Refuse("η "_t + f.name + " δεν δέχεται περιοχή"_t);
        Advance();
        if (token_.kind != Token::Reference) Unexpected();
        const Address a = first.address, b = token_.address;
        Advance();
        // Puts the corners in order, so B9:A1 is held as A1 to B9; the evaluation's loops run
        // upwards and would visit nothing otherwise.
        return Add(Node{Node::Range, 0, {std::min(a.col, b.col), std::min(a.row, b.row)},
                        {std::max(a.col, b.col), std::max(a.row, b.row)}, {}});
    }

    Lexer lexer_;
    Token token_;
    Formula formula_;
    int depth_ = 0;
};

}  // namespace
}  // namespace tabrix

// Refusals travel as SyntaxError from any depth of the reading and become the message here, with
// tooDeep passed along; the length is checked before any reading starts.
Parsed ParseFormula(const Text& text) {
    if (text.size() > kMaxEntry)
        return {std::nullopt, "Λάθος τύπος: πάνω από "_t + std::to_string(kMaxEntry) + " χαρακτήρες"_t};
    try {
        const Text upper = FormulaUpper(text);
        return {tabrix::FormulaReader(upper).Read(), Text()};
    } catch (const tabrix::SyntaxError& e) {
        return {std::nullopt, e.message, e.tooDeep};
    }
}
